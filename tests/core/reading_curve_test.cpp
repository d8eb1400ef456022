// SPDX-License-Identifier: GPL-3.0-or-later
// The curve every reading and band uses: the readings as typed (offset), the range rule, the
// weighted fit when uncertainties are known, and a common part that n never averages down.
#include "core/reading_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/known_uncertainty.h"
#include "core/number_reader.h"
#include "core/report.h"

namespace vemtra {
namespace {

std::vector<FitPoint> Points(const std::vector<long double>& x, const std::vector<long double>& y,
                             long double offset = 0) {
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < x.size(); ++i)
        points.push_back({x[i] - offset, y[i], static_cast<int>(i + 1), x[i]});
    return points;
}

long double Decimal(const char* text) {
    long double value = 0;
    EXPECT_TRUE(ReadNumber(WidenAscii(text), value)) << text;
    return value;
}

// (0, 1), (1, 3), (2, 7), (3, 13) at order 1: P = 4x, s^2 = 2, nu = 2, h(1) = 3/10. Typed with
// the offset they are 32768..32771; the reading 32769 is x = 1.
TEST(ReadingCurve, UnweightedReadingsAsTypedForwardAndInverse) {
    const auto points = Points({32768, 32769, 32770, 32771}, {1, 3, 7, 13}, kMeOffset);
    const ReadingCurve curve = CurveForReadings(points, 1, kMeOffset, nullptr);
    ASSERT_TRUE(curve.unavailable.empty()) << curve.unavailable;
    EXPECT_EQ(curve.rawMin, 32768.0L);
    EXPECT_EQ(curve.rawMax, 32771.0L);

    const BudgetResult forward = ReadingAt(curve, 32769, 0, false, CoverageRule::K2);
    ASSERT_TRUE(forward.budget) << forward.refusal;
    EXPECT_EQ(forward.budget->value, 4.0L);
    EXPECT_NEAR(forward.budget->curve, std::sqrt(0.6L), 1e-18L);
    EXPECT_EQ(forward.budget->scatter, std::sqrt(2.0L));
    EXPECT_NEAR(forward.budget->combined, std::sqrt(2.6L), 1e-18L);
    EXPECT_NEAR(*forward.budget->nuEffective, 2.0L, 1e-17L);  // one shared term: nu itself

    // 4x = 6 at x = 3/2, typed 32769.5.
    const BudgetResult inverse = RawReadingFor(curve, 6, 0, CoverageRule::K2);
    ASSERT_TRUE(inverse.budget) << inverse.refusal;
    EXPECT_EQ(inverse.budget->value, 32769.5L);

    const BudgetResult outside = ReadingAt(curve, 32772, 0, false, CoverageRule::K2);
    EXPECT_EQ(outside.refusal,
              "the reading 32772 lies outside the calibrated range 32768 to 32771; extrapolation "
              "was not asked for");
    EXPECT_TRUE(ReadingAt(curve, 32772, 0, true, CoverageRule::K2).budget);
}

TEST(ReadingCurve, RefusalsOfCurvesWithoutUncertainty) {
    struct Case {
        std::vector<long double> x, y;
        int order;
        const char* refusal;
    };
    const Case cases[] = {
        {{0, 1},
         {1, 3},
         1,
         "no uncertainty: the curve passes through every point (no degrees of freedom)"},
        {{0, 1, 2},
         {1, 3, 5},
         1,
         "no uncertainty: the points lie exactly on the curve (RSS = 0), so no scatter was "
         "measured and U cannot come from the scatter alone"},
        {{1, 1, 1}, {1, 3, 5}, 1, "no curve: fewer distinct rawdata values than coefficients"},
    };
    for (const Case& c : cases) {
        const ReadingCurve curve = CurveForReadings(Points(c.x, c.y), c.order, 0, nullptr);
        EXPECT_EQ(ReadingAt(curve, c.x[0], 0, false, CoverageRule::K2).refusal, c.refusal);
        EXPECT_TRUE(CurveBands(curve, 5, 0, CoverageRule::K2).empty());
    }
    // A reading's own uncertainty is measured even when the scatter is not.
    const ReadingCurve exact = CurveForReadings(Points({0, 1, 2}, {1, 3, 5}), 1, 0, nullptr);
    const BudgetResult withReading = ReadingAt(exact, 1, 0.5L, false, CoverageRule::K2);
    ASSERT_TRUE(withReading.budget) << withReading.refusal;
    EXPECT_EQ(withReading.budget->combined, 1.0L);  // |P'| u = 2 * 0.5
}

// ISO/TS 28037's first example through the run's path: x = 1..6, u(y) = 0.5 at order 1 gives
// b = 123/70 and chi^2 = 874/525 (to the 80-bit data), consistent; the reading at x = 3.5 (the
// mean) has the curve term sqrt(Var(a) + 2 x Cov + x^2 Var(b)) = sqrt(1/24) and no scatter.
TEST(ReadingCurve, WeightedFitIsTheCurveOfTheReadings) {
    std::vector<long double> y;
    for (const char* text : {"3.3", "5.6", "7.1", "9.3", "10.7", "12.1"})
        y.push_back(Decimal(text));
    const auto points = Points({1, 2, 3, 4, 5, 6}, y);
    UncertaintySpec asked;
    asked.ref = 0.5L;
    const KnownUncertaintyFit known = FitWithKnownUncertainties(points, 1, asked);
    ASSERT_TRUE(known.error.empty()) << known.error;
    EXPECT_EQ(known.method, "wls");
    EXPECT_NEAR(known.coefficients[1], 123.0L / 70, 1e-17L);
    EXPECT_NEAR(known.chiSquared, 874.0L / 525, 1e-16L);
    ASSERT_TRUE(known.consistent.has_value());
    EXPECT_TRUE(*known.consistent);
    EXPECT_EQ(known.orders.rows.front().order, 1);
    ASSERT_TRUE(known.outliers.has_value());

    const ReadingCurve curve = CurveForReadings(points, 1, 0, &known);
    const BudgetResult reading = ReadingAt(curve, 3.5L, 0, false, CoverageRule::K2);
    ASSERT_TRUE(reading.budget) << reading.refusal;
    EXPECT_NEAR(reading.budget->curve, std::sqrt(1.0L / 24), 1e-18L);
    EXPECT_EQ(reading.budget->scatter, 0.0L);
    EXPECT_FALSE(reading.budget->nuEffective.has_value());  // known uncertainties

    asked.raw = 0.1L;
    const KnownUncertaintyFit distance = FitWithKnownUncertainties(points, 1, asked);
    ASSERT_TRUE(distance.error.empty()) << distance.error;
    EXPECT_EQ(distance.method, "gdr");
    EXPECT_GE(distance.iterations, 1);
    EXPECT_FALSE(distance.outliers.has_value());
}

// The reference standard's own uncertainty is the same for every point: 4 points or 400, the
// common term of a reading stays whole, while the curve term shrinks.
TEST(ReadingCurve, CommonPartDoesNotAverageDownWithN) {
    long double curveTerm[2];
    int slot = 0;
    for (const int n : {4, 400}) {
        std::vector<long double> x, y;
        for (int i = 0; i < n; ++i) {
            x.push_back(i);
            y.push_back(2 * i + ((i % 2) ? 0.25L : -0.25L));
        }
        UncertaintySpec asked;
        asked.ref = 0.25L;
        asked.common = 0.125L;
        const auto points = Points(x, y);
        const KnownUncertaintyFit known = FitWithKnownUncertainties(points, 1, asked);
        const ReadingCurve curve = CurveForReadings(points, 1, 0, &known);
        const BudgetResult reading = ReadingAt(curve, (n - 1) / 2.0L, 0, false, CoverageRule::K2);
        ASSERT_TRUE(reading.budget) << reading.refusal;
        EXPECT_EQ(reading.budget->common, 0.125L);
        // At the mean the curve term is u / sqrt(n).
        EXPECT_NEAR(reading.budget->curve, 0.25L / std::sqrt(static_cast<long double>(n)), 1e-18L);
        curveTerm[slot++] = reading.budget->curve;

        const std::vector<BandPoint> bands = CurveBands(curve, 3, 0, CoverageRule::K2);
        ASSERT_EQ(bands.size(), 3u);
        EXPECT_EQ(bands.front().raw, 0.0L);
        EXPECT_EQ(bands.back().raw, static_cast<long double>(n - 1));
        for (const BandPoint& band : bands) EXPECT_GE(band.confidence, 2 * 0.125L);
    }
    EXPECT_LT(curveTerm[1], curveTerm[0] / 9);
}

}  // namespace
}  // namespace vemtra
