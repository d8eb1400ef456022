// SPDX-License-Identifier: GPL-3.0-or-later
// The quick routes of the exact evidence (fixed-width integers, double-word roundings) against
// the exact routes in GMP's integers, bit for bit, on data chosen to be hard for them: huge and
// tiny magnitudes, negative and repeated readings, exact rounding ties, a point of leverage 1,
// no scatter, integers too wide for the fixed words, and thousands of points.
#include "core/point_evidence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/outlier_rule.h"
#include "core/platform_error.h"
#include "core/residual_filter.h"

namespace vemtra {
namespace {

struct DataSet {
    std::string name;
    int order;
    std::vector<FitPoint> points;
};

std::vector<FitPoint> Points(const std::vector<std::pair<long double, long double>>& xy) {
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < xy.size(); ++i)
        points.push_back({xy[i].first, xy[i].second, static_cast<int>(i) + 1, xy[i].first});
    return points;
}

std::vector<DataSet> HardDataSets() {
    std::vector<DataSet> sets;
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> noise(-1, 1);
    auto make = [&](const std::string& name, int order, int n, auto x, auto y) {
        std::vector<std::pair<long double, long double>> xy;
        for (int k = 0; k < n; ++k) xy.push_back({x(k), y(k)});
        sets.push_back({name, order, Points(xy)});
    };
    // The benchmark's curve: readings to 61443, references to four decimals.
    auto curve = [](int k) {
        const long double x = 3 + 10 * k;
        const long double y = -40 + 3.19e-3L * x + 2.1e-9L * x * x - 1.3e-14L * x * x * x;
        return std::round(y * 10000) / 10000;
    };
    make(
        "calibration curve, order 5", 5, 3000, [](int k) { return 3.0L + 10 * k; }, curve);
    make(
        "calibration curve, order 2", 2, 3000, [](int k) { return 3.0L + 10 * k; }, curve);
    make(
        "huge values", 3, 400, [](int k) { return 1e15L + 1e12L * k; },
        [&](int k) { return 1e250L * (1 + 1e-3L * k + 1e-9L * noise(random)); });
    make(
        "tiny values", 4, 400, [](int k) { return 1e-30L * (k + 1); },
        [&](int k) { return 1e-280L * (k * k + noise(random)); });
    make(
        "negative and repeated readings", 3, 600,
        [](int k) { return static_cast<long double>(k % 37 - 18); },
        [&](int k) { return std::sin(static_cast<long double>(k % 37)) + 1e-6L * noise(random); });
    make(
        "huge and tiny references side by side", 2, 300, [](int k) { return 1.0L * k; },
        [&](int k) { return k % 2 ? 1e30L * noise(random) : 1e-30L * noise(random); });
    make(
        "references spanning 2^3900: wider than the fixed words", 1, 50,
        [](int k) { return 1.0L * k; },
        [&](int k) { return k % 3 ? 1e580L * (1 + noise(random)) : 1e-580L * noise(random); });
    make(
        "points on the curve: no scatter", 2, 50, [](int k) { return 1.0L * k; },
        [](int k) { return 1.0L + 2 * k + 3.0L * k * k; });
    // The fitted line is 2^63 + 1/2 at every reading: exact ties between two 80-bit values.
    sets.push_back({"exact ties", 1,
                    Points({{-3, 0x1p63L}, {-1, 0x1p63L + 1}, {1, 0x1p63L + 1}, {3, 0x1p63L}})});
    // The reading at 1 alone decides the slope: leverage 1, no studentized residual.
    sets.push_back({"leverage 1", 1, Points({{0, 1}, {0, 2}, {0, 3.5L}, {1, 5}})});
    sets.push_back({"one degree of freedom", 2, Points({{0, 1}, {1, 2.5L}, {2, 7}, {3, 9}})});
    // A line through a parabola: equal largest residuals at both ends, and a near tie where one
    // end is moved by far less than the 80-bit estimates' error bound.
    make(
        "equal residuals at both ends", 1, 41, [](int k) { return k - 20.0L; },
        [](int k) { return (k - 20.0L) * (k - 20.0L); });
    make(
        "residuals at both ends a hair apart", 1, 41, [](int k) { return k - 20.0L; },
        [](int k) { return (k - 20.0L) * (k - 20.0L) + (k == 40 ? 0x1p-50L : 0.0L); });
    // Readings offset by 2^30: the curve's terms reach 2^60, so a double's estimate of each
    // residual is off by far more than the residuals (of order 2^-40) themselves.
    make(
        "residuals far below the terms' rounding", 2, 41, [](int k) { return 0x1p30L + k; },
        [](int k) { return (k - 20.0L) * (k - 20.0L) + (k % 7 == 3 ? 0x1p-40L : 0.0L); });
    return sets;
}

bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;  // the 80 bits, sign of zero included
}

bool SameBits(const std::optional<long double>& a, const std::optional<long double>& b) {
    return a.has_value() == b.has_value() && (!a || SameBits(*a, *b));
}

TEST(PointEvidence, QuickRoutesGiveTheExactRoutesBits) {
    int filteredSets = 0;
    for (const DataSet& set : HardDataSets()) {
        SCOPED_TRACE(set.name);
        const ScaledPoints scaled = ScalePoints(set.points);
        ASSERT_FALSE(scaled.tooWide);
        // The sums in fixed words and in GMP's integers.
        const ScaledPoints gmp = ScalePoints(set.points, false);
        EXPECT_EQ(scaled.powerSums, gmp.powerSums);
        EXPECT_EQ(scaled.momentSums, gmp.momentSums);
        EXPECT_EQ(scaled.sumY, gmp.sumY);
        EXPECT_EQ(scaled.sumY2, gmp.sumY2);

        // The largest residual found in fixed words and by the loop that keeps every residual.
        const ExactSolution solution = SolveExact(scaled, set.order, Residuals::Largest);
        const ExactSolution kept = SolveExact(scaled, set.order, Residuals::All);
        ASSERT_NE(solution.det, 0);
        EXPECT_EQ(solution.largestAbsResidual, kept.largestAbsResidual);
        EXPECT_EQ(solution.largestResidual, kept.largestResidual);
        // The filter, where it takes the case, agrees too.
        ExactSolution filtered = SolveExact(scaled, set.order, Residuals::None);
        if (LargestResidualByFilter(scaled, filtered)) {
            ++filteredSets;
            EXPECT_EQ(filtered.largestAbsResidual, kept.largestAbsResidual);
            EXPECT_EQ(filtered.largestResidual, kept.largestResidual);
        }

        const int n = static_cast<int>(set.points.size());
        const int nu = n - set.order - 1;
        const PointFit fit{&set.points, &scaled, &solution, nu,
                           OutlierRuleFor(static_cast<std::size_t>(n), nu).critical};
        const PointsEvidence quickRoute = EvidenceOfPoints(fit, PointRoute::Quick);
        const PointsEvidence exactRoute = EvidenceOfPoints(fit, PointRoute::Exact);
        // Both routes' own pass finds the largest residual the loop over every residual finds.
        EXPECT_EQ(quickRoute.largestAbsResidual, kept.largestAbsResidual);
        EXPECT_EQ(quickRoute.largestResidual, kept.largestResidual);
        EXPECT_EQ(exactRoute.largestAbsResidual, kept.largestAbsResidual);
        EXPECT_EQ(exactRoute.largestResidual, kept.largestResidual);
        const PointRecords &quick = quickRoute.records, &exact = exactRoute.records;
        ASSERT_EQ(quick.size(), exact.size());
        for (std::size_t i = 0; i < quick.size(); ++i) {
            const PointEvidence &q = quick[i], &e = exact[i];
            EXPECT_EQ(q.line, e.line);
            EXPECT_TRUE(SameBits(q.x, e.x) && SameBits(q.y, e.y)) << i;
            EXPECT_TRUE(SameBits(q.calculated, e.calculated)) << i;
            EXPECT_TRUE(SameBits(q.difference, e.difference)) << i;
            EXPECT_TRUE(SameBits(q.curveUncertainty, e.curveUncertainty)) << i;
            EXPECT_TRUE(SameBits(q.standardized, e.standardized)) << i;
            EXPECT_TRUE(SameBits(q.studentized, e.studentized)) << i;
            EXPECT_EQ(q.suspectedOutlier, e.suspectedOutlier) << i;
        }
    }
    // The curves, the repeated readings and the tie cases at least; not the values beyond the
    // double range.
    EXPECT_GE(filteredSets, 6);
}

TEST(PointEvidence, TiesAndLeverageOneComeOutAsWorkedByHand) {
    const std::vector<DataSet> sets = HardDataSets();
    for (const DataSet& set : sets) {
        if (set.name != "exact ties" && set.name != "leverage 1") continue;
        const ScaledPoints scaled = ScalePoints(set.points);
        const ExactSolution solution = SolveExact(scaled, set.order, Residuals::Largest);
        const PointFit fit{&set.points, &scaled, &solution, 2, std::nullopt};
        const PointRecords points = EvidenceOfPoints(fit).records;
        if (set.name == "exact ties") {
            // 2^63 + 1/2 goes to 2^63, the even significand; the differences are exact.
            for (const PointEvidence& p : points) {
                EXPECT_EQ(p.calculated, 0x1p63L);
                EXPECT_EQ(p.difference, p.y == 0x1p63L ? 0.5L : -0.5L);
            }
        } else {
            // Line through (0, 13/6) and (1, 5): the last point has leverage 1, a residual of
            // exactly 0 and so no standardized or studentized residual.
            EXPECT_EQ(points[3].difference, 0.0L);
            EXPECT_FALSE(points[3].standardized);
            EXPECT_FALSE(points[3].studentized);
            EXPECT_TRUE(points[0].standardized);
        }
    }
}

// In order or not, with repeats and both zeros: the count of distinct x and the range, worked by
// hand (in a table in order, the range keeps the first of equal values: -0 and +0 as they stand).
TEST(ScalePoints, DistinctRawdataAndRangeInOrderOrNot) {
    struct Case {
        std::vector<long double> x;
        int distinct;
        long double min, max;
        bool minNegative, maxNegative;  // the sign bits of the zeros
    };
    const std::vector<Case> cases = {
        {{1, 2, 2, 3}, 3, 1, 3, false, false},
        {{3, 1, 2, 1, 3}, 3, 1, 3, false, false},
        {{5}, 1, 5, 5, false, false},
        {{4, 4, 4}, 1, 4, 4, false, false},
        {{-1, -0.0L, 0.0L}, 2, -1, 0, false, true},
        {{-1, 0.0L, -0.0L}, 2, -1, 0, false, false},
        {{2, -2, 2, -0.5L}, 3, -2, 2, false, false},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<long double, long double>> xy;
        for (const long double x : c.x) xy.push_back({x, 1});
        const ScaledPoints scaled = ScalePoints(Points(xy));
        SCOPED_TRACE(::testing::PrintToString(std::vector<double>(c.x.begin(), c.x.end())));
        EXPECT_EQ(scaled.distinct, c.distinct);
        EXPECT_EQ(scaled.xMin, c.min);
        EXPECT_EQ(scaled.xMax, c.max);
        if (c.min == 0) {
            EXPECT_EQ(std::signbit(scaled.xMin), c.minNegative);
        }
        if (c.max == 0) {
            EXPECT_EQ(std::signbit(scaled.xMax), c.maxNegative);
        }
    }
}

// A value that is not finite (a run never passes one, but the routines stand alone) is the
// platform's invalid operation, wherever it stands, and never a number.
TEST(ScalePoints, ValuesThatAreNotFiniteAreInvalidOperations) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    for (const auto& [x, y] : std::vector<std::pair<long double, long double>>{
             {inf, 1}, {-inf, 1}, {nan, 1}, {1, inf}, {1, -nan}}) {
        EXPECT_THROW(ScalePoints(Points({{0, 0}, {x, y}, {2, 2}})), PlatformError);
        EXPECT_THROW(FactorOf(std::isfinite(x) ? y : x, 0), PlatformError);
    }
}

}  // namespace
}  // namespace vemtra
