// SPDX-License-Identifier: GPL-3.0-or-later
// The evidence of a fit against independent truth: exact rationals worked out by hand for
// small integer cases, and the certified results of the NIST StRD polynomial sets.
#include "core/fit_evidence.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/quiet_run.h"

namespace vemtra {
namespace {

const std::string kStrd = std::string(VEMTRA_STRD) + "/";

// Points as a run would pass them, with report coefficients that are not the exact ones, so a
// test sees which of the two a field comes from.
RunResult Points(const std::vector<std::pair<long double, long double>>& xy, int order) {
    RunResult run{RunEnding::Report, order, {}, false, {}};
    for (std::size_t i = 0; i < xy.size(); ++i)
        run.points.push_back({xy[i].first, xy[i].second, static_cast<int>(i) + 1, xy[i].first});
    return run;
}

// (0, 1), (1, 3), (2, 7), (3, 13) at order 1. By hand: X'X = [[4, 6], [6, 14]], det 20,
// (X'X)^-1 = [[7/10, -3/10], [-3/10, 1/5]], X'y = (24, 62), A = (0, 4); calculated 0, 4, 8,
// 12, so the differences calculated - reference are -1, 1, 1, -1; RSS = 4, nu = 2, s^2 = 2; Cov =
// [[7/5, -3/5], [-3/5, 2/5]]; TSS = 84 (mean 6): R^2 = 20/21, adjusted 1 - 2/28 = 13/14; leverages
// h = 1/4 + (x - 3/2)^2 / 5 = 7/10, 3/10, 3/10, 7/10.
TEST(FitEvidence, FourIntegerPointsMatchTheExactRationals) {
    RunResult run = Points({{0, 1}, {1, 3}, {2, 7}, {3, 13}}, 1);
    run.coefficients[1] = 1e-20L;  // the report's A[0], off by a little
    run.coefficients[2] = 4;
    const FitEvidence evidence = ComputeEvidence(run);
    ASSERT_FALSE(evidence.singular);
    ASSERT_EQ(evidence.coefficients.size(), 2u);
    EXPECT_EQ(evidence.coefficients[0].exact, 0.0L);
    EXPECT_EQ(evidence.coefficients[1].exact, 4.0L);
    EXPECT_EQ(evidence.coefficients[0].report, 1e-20L);
    EXPECT_EQ(evidence.coefficients[0].trustDigits, 0);   // against an exact 0
    EXPECT_EQ(evidence.coefficients[1].trustDigits, 19);  // equal
    EXPECT_EQ(evidence.coefficients[0].uncertainty, 1.18321595661992320851346565831L);   // √(7/5)
    EXPECT_EQ(evidence.coefficients[1].uncertainty, 0.632455532033675866399778708887L);  // √(2/5)

    const FitStatistics& st = evidence.statistics;
    EXPECT_EQ(st.n, 4);
    EXPECT_EQ(st.p, 2);
    EXPECT_EQ(st.nu, 2);
    EXPECT_EQ(st.rss, 4.0L);
    EXPECT_EQ(st.s, 1.41421356237309504880168872421L);
    EXPECT_EQ(st.rSquared, 20.0L / 21.0L);
    EXPECT_EQ(st.adjustedRSquared, 13.0L / 14.0L);
    EXPECT_EQ(st.maxAbsDifference, 1.0L);
    EXPECT_EQ(st.maxAbsDifferencePoint, 0);
    const std::vector<std::vector<long double>> covariance = {{1.4L, -0.6L}, {-0.6L, 0.4L}};
    EXPECT_EQ(st.covariance, covariance);
    EXPECT_EQ(st.correlation[0][1], -0.801783725737273154053660442639L);  // -3/5 / √(14/25)
    EXPECT_EQ(st.correlation[1][1], 1.0L);
    // Eigenvalues of [[4, 6], [6, 14]]: 9 ± √61, so the condition is (9 + √61) / (9 - √61).
    const long double root61 = std::sqrt(61.0L);
    const long double condition = (9 + root61) / (9 - root61);
    EXPECT_NEAR(st.conditionNumber, condition, 1e-15L * condition);

    // Standardized residuals difference / (s √(1 - h)), the difference's sign: ∓1/√(3/5) at
    // the ends, ±1/√(7/5) inside.
    const long double outer = 1.29099444873580562839308846659L;
    const long double inner = 0.845154254728516577509618327366L;
    const long double expected[] = {-outer, inner, inner, -outer};
    const long double differences[] = {-1, 1, 1, -1};
    // Externally studentized: without point i, s_(i)^2 = RSS - e^2 / (1 - h) on nu - 1 = 1, so
    // t = e / (s_(i) √(1 - h)): ∓√5 at the ends (s_(i)^2 = 2/3), ±√(5/9) inside (18/7).
    const long double root5 = 2.23606797749978969640917366873L;
    const long double root5by9 = 0.745355992499929898803057889577L;
    const std::optional<long double> studentized[] = {-root5, root5by9, root5by9, -root5};
    ASSERT_EQ(evidence.points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const PointEvidence& point = evidence.points[i];
        EXPECT_EQ(point.line, static_cast<int>(i) + 1);
        EXPECT_EQ(point.difference, differences[i]);
        EXPECT_EQ(point.calculated, 4.0L * static_cast<long double>(i));
        EXPECT_EQ(point.standardized, expected[i]) << i;
        EXPECT_EQ(point.studentized, studentized[i]) << i;
        EXPECT_FALSE(point.suspectedOutlier);
    }
    // t(1) is Cauchy: its two-sided 5 % / 4 point is cot(pi 0.05 / 8).
    ASSERT_TRUE(st.outlierCritical);
    EXPECT_NEAR(*st.outlierCritical, 1 / std::tan(0.00625L * 3.14159265358979323846264338328L),
                1e-14L);
    // In t = (x - 3/2) / 2 the design's T'T is [[4, 0], [0, 5/4]]: condition 16/5.
    EXPECT_NEAR(st.centredConditionNumber, 3.2L, 1e-17L);
    EXPECT_EQ(evidence.points[0].curveUncertainty, 1.18321595661992320851346565831L);  // √(2·7/10)

    // At x = 3/2: h = 1/4, u_c = √(1/2), prediction √(1/2 + 2) = √(5/2).
    const EvaluationResult middle = Evaluate(evidence, 1.5L, false);
    ASSERT_TRUE(middle.prediction) << middle.refusal;
    EXPECT_EQ(middle.prediction->value, 6.0L);
    EXPECT_EQ(middle.prediction->curveUncertainty, 0.707106781186547524400844362105L);
    const long double prediction = 1.58113883008418966599944677222L;
    EXPECT_EQ(middle.prediction->predictionUncertainty, prediction);
    EXPECT_EQ(middle.prediction->k, 2.0L);
    EXPECT_EQ(middle.prediction->expanded, 2 * prediction);
    // Student's t for 2 degrees of freedom has the closed form t = (2P - 1) / √(2P(1 - P)).
    const EvaluationResult t95 = Evaluate(evidence, 1.5L, false, Coverage::StudentT95);
    ASSERT_TRUE(t95.prediction);
    const long double t = 0.95L / std::sqrt(2 * 0.975L * 0.025L);
    EXPECT_NEAR(t95.prediction->k, t, 1e-15L * t);
    EXPECT_NEAR(t95.prediction->expanded, t * prediction, 1e-15L * t);
}

TEST(FitEvidence, ReadingsOutsideTheRangeNeedExtrapolation) {
    const FitEvidence evidence = ComputeEvidence(Points({{0, 1}, {1, 3}, {2, 7}, {3, 13}}, 1));
    struct Case {
        long double reading;
        bool extrapolate;
        bool answered;
    };
    const Case cases[] = {{0, false, true},     {3, false, true},   {-0.001L, false, false},
                          {3.5L, false, false}, {3.5L, true, true}, {-100, true, true},
                          {NAN, true, false}};
    for (const Case& c : cases) {
        const EvaluationResult result = Evaluate(evidence, c.reading, c.extrapolate);
        EXPECT_EQ(result.prediction.has_value(), c.answered) << static_cast<double>(c.reading);
        EXPECT_EQ(result.refusal.empty(), c.answered) << result.refusal;
    }
    EXPECT_NE(Evaluate(evidence, 3.5L, false).refusal.find("outside the calibrated range 0 to 3"),
              std::string::npos);
    // Beyond the range the line still holds exactly: 4 * (-100) = -400.
    EXPECT_EQ(Evaluate(evidence, -100, true).prediction->value, -400.0L);
}

TEST(FitEvidence, OffsetReadingsAreTakenAsTyped) {
    // The run subtracted 32768: the points are at 0..3, the readings typed 32768..32771.
    RunResult run = RunLines({"32768 1", "32769 3", "32770 7", "32771 13"}, 1, true);
    ASSERT_EQ(run.ending, RunEnding::Report);
    const FitEvidence evidence = ComputeEvidence(run);
    EXPECT_EQ(evidence.rawMin, 32768.0L);
    EXPECT_EQ(evidence.rawMax, 32771.0L);
    const EvaluationResult result = Evaluate(evidence, 32769.5L, false);
    ASSERT_TRUE(result.prediction) << result.refusal;
    EXPECT_EQ(result.prediction->value, 6.0L);
    EXPECT_FALSE(Evaluate(evidence, 3.0L, false).prediction);
}

TEST(FitEvidence, NoDegreesOfFreedomGiveNoUncertainty) {
    // Three points, order 2: the parabola 1 + x + x^2 passes through all of them.
    const FitEvidence evidence = ComputeEvidence(Points({{0, 1}, {1, 3}, {2, 7}}, 2));
    ASSERT_FALSE(evidence.singular);
    EXPECT_EQ(evidence.statistics.nu, 0);
    for (const CoefficientEvidence& c : evidence.coefficients) {
        EXPECT_EQ(c.exact, 1.0L);
        EXPECT_FALSE(c.uncertainty);
    }
    EXPECT_FALSE(evidence.statistics.s);
    EXPECT_FALSE(evidence.statistics.adjustedRSquared);
    EXPECT_EQ(evidence.statistics.rSquared, 1.0L);
    EXPECT_TRUE(evidence.statistics.covariance.empty());
    for (const PointEvidence& point : evidence.points) {
        EXPECT_FALSE(point.standardized);
        EXPECT_FALSE(point.curveUncertainty);
    }
    const EvaluationResult result = Evaluate(evidence, 1, false);
    EXPECT_FALSE(result.prediction);
    EXPECT_NE(result.refusal.find("no uncertainty"), std::string::npos);
}

TEST(FitEvidence, TooFewDistinctReadingsAreSingular) {
    // Four points on two raw values cannot fix a parabola; a line they can.
    const FitEvidence evidence = ComputeEvidence(Points({{1, 1}, {1, 2}, {2, 5}, {2, 6}}, 2));
    EXPECT_TRUE(evidence.singular);
    EXPECT_TRUE(evidence.coefficients.empty());
    EXPECT_TRUE(evidence.points.empty());
    EXPECT_FALSE(Evaluate(evidence, 1.5L, false).prediction);
    ASSERT_EQ(evidence.orders.rows.size(), 1u);
    EXPECT_EQ(evidence.orders.rows[0].order, 1);
    // Residuals ±1/2: RSS = 1 on nu = 2, s = √(1/2).
    EXPECT_EQ(evidence.orders.rows[0].s, 0.707106781186547524400844362105L);
}

TEST(FitEvidence, ValuesSpanningBeyond2To256AreNotComputed) {
    // 1e-80 next to 5: about 2^280 apart, more than 2^256 beyond the 64-bit significands.
    const FitEvidence wide =
        ComputeEvidence(Points({{1e-80L, 1}, {2, 3}, {3, 4}, {4, 6}, {5, 7}}, 2));
    EXPECT_NE(wide.unavailable.find("orders of magnitude"), std::string::npos);
    EXPECT_TRUE(wide.coefficients.empty());
    EXPECT_TRUE(wide.orders.rows.empty());
    EXPECT_FALSE(Evaluate(wide, 3, false).prediction);
    // 1e-60 is still within reach.
    const FitEvidence near =
        ComputeEvidence(Points({{1e-60L, 1}, {2, 3}, {3, 4}, {4, 6}, {5, 7}}, 2));
    EXPECT_EQ(near.unavailable, "");
    EXPECT_EQ(near.coefficients.size(), 3u);
}

TEST(FitEvidence, AnOutlierIsFlagged) {
    // A line through 30 points with one reading off by 10.
    std::vector<std::pair<long double, long double>> xy;
    for (int x = 0; x < 30; ++x) xy.push_back({x, 2.0L * x + (x % 2 ? 0.1L : -0.1L)});
    xy[4].second += 10;
    const FitEvidence evidence = ComputeEvidence(Points(xy, 1));
    for (std::size_t i = 0; i < evidence.points.size(); ++i)
        EXPECT_EQ(evidence.points[i].suspectedOutlier, i == 4) << i;
    EXPECT_EQ(evidence.statistics.maxAbsDifferencePoint, 4);
    EXPECT_NE(evidence.statistics.outlierRule.find("Bonferroni"), std::string::npos);
}

// The rule's critical value from a t table: n = 5 at order 1 leaves nu - 1 = 2 for the
// externally studentized residual, tested two-sided at 5 % / 5, so t(0.995, 2) = 9.925.
// Too few degrees of freedom: no test, and the rule says why.
TEST(FitEvidence, OutlierRuleAccountsForTheNumberOfPoints) {
    const FitEvidence five =
        ComputeEvidence(Points({{0, 0.5L}, {1, 2}, {2, 3.75L}, {3, 6.5L}, {4, 7.75L}}, 1));
    ASSERT_TRUE(five.statistics.outlierCritical);
    EXPECT_NEAR(*five.statistics.outlierCritical, 9.925L, 0.0005L);
    EXPECT_NE(five.statistics.outlierRule.find("|t| > 9.925"), std::string::npos);
    const FitEvidence three = ComputeEvidence(Points({{0, 0.5L}, {1, 2}, {2, 3.75L}}, 1));
    EXPECT_FALSE(three.statistics.outlierCritical);
    EXPECT_EQ(three.statistics.outlierRule, "no outlier test: fewer than two degrees of freedom");
    for (const PointEvidence& point : three.points) {
        EXPECT_FALSE(point.studentized);
        EXPECT_FALSE(point.suspectedOutlier);
    }
}

// The F-test of order 1 against the mean.
TEST(FitEvidence, FTestMatchesPublishedAndClosedFormValues) {
    // (-1, 0), (0, 2), (1, 1): mean 1, TSS 2; the line 1 + x/2 leaves RSS 3/2 on nu = 1, so
    // F = (2 - 3/2) / (3/2) = 1/3. With 1 and 1 degrees of freedom √F is Cauchy-distributed:
    // p = 1 - (2/π) atan(√(1/3)) = 1 - (2/π)(π/6) = 2/3.
    const FitEvidence small = ComputeEvidence(Points({{-1, 0}, {0, 2}, {1, 1}}, 1));
    ASSERT_EQ(small.orders.rows.size(), 1u);
    EXPECT_EQ(small.orders.rows[0].fStatistic, 1.0L / 3.0L);
    ASSERT_TRUE(small.orders.rows[0].pValue);
    EXPECT_NEAR(*small.orders.rows[0].pValue, 2.0L / 3.0L, 1e-15L);
    // The quadratic term leaves nu = 0 and was never tested: nothing is recommended.
    EXPECT_EQ(small.orders.recommended, 0);
    EXPECT_NE(small.orders.noRecommendation.find("order 2 could not be tested"), std::string::npos)
        << small.orders.noRecommendation;

    // NIST StRD, Norris data set, certified ANOVA table: regression df 1, residual df 34,
    // F statistic 5436385.54079785.
    const RunResult norris = RunLines(
        [] {
            std::ifstream file(kStrd + "Norris.CID", std::ios::binary);
            std::vector<std::string> lines;
            for (std::string line; std::getline(file, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
            return lines;
        }(),
        1, false);
    const FitEvidence evidence = ComputeEvidence(norris);
    ASSERT_FALSE(evidence.orders.rows.empty());
    const OrderRow& first = evidence.orders.rows[0];
    EXPECT_EQ(first.nu, 34);
    ASSERT_TRUE(first.fStatistic);
    EXPECT_NEAR(*first.fStatistic, 5436385.54079785L, 5e-15L * 5436385.54079785L);
    EXPECT_LT(*first.pValue, 1e-50L);
}

TEST(FitEvidence, OrderComparisonStopsAtTheFirstInsignificantTerm) {
    // Wampler1 is an exact quintic: every term up to x^5 removes residuals, the last all of
    // them (F none, p 0).
    const FitEvidence evidence = ComputeEvidence(Points(
        [] {
            std::vector<std::pair<long double, long double>> xy;
            for (int x = 0; x <= 20; ++x) {
                long double y = 0, power = 1;
                for (int k = 0; k <= 5; ++k, power *= x) y += power;
                xy.push_back({x, y});
            }
            return xy;
        }(),
        5));
    ASSERT_EQ(evidence.orders.rows.size(), 5u);
    EXPECT_FALSE(evidence.orders.rows[4].fStatistic);
    EXPECT_EQ(evidence.orders.rows[4].pValue, 0.0L);
    EXPECT_EQ(evidence.orders.recommended, 5);
    EXPECT_EQ(evidence.statistics.rss, 0.0L);
    EXPECT_EQ(evidence.statistics.s, 0.0L);
    EXPECT_GT(evidence.statistics.nu, 0);
    // RSS = 0 measured no scatter: no uncertainty is claimed, zero or otherwise, and no
    // correlation stands beside variances that would be zero.
    for (const CoefficientEvidence& c : evidence.coefficients) {
        EXPECT_EQ(c.exact, 1.0L);
        EXPECT_FALSE(c.uncertainty);
    }
    EXPECT_TRUE(evidence.statistics.covariance.empty());
    EXPECT_TRUE(evidence.statistics.correlation.empty());
    EXPECT_NE(evidence.statistics.uncertaintyWithheld.find("no scatter was measured"),
              std::string::npos);
    for (const PointEvidence& point : evidence.points) {
        EXPECT_FALSE(point.curveUncertainty);
        EXPECT_FALSE(point.standardized);
    }
    const EvaluationResult refused = Evaluate(evidence, 10, false);
    EXPECT_FALSE(refused.prediction);
    EXPECT_NE(refused.refusal.find("RSS = 0"), std::string::npos) << refused.refusal;

    // A line with noise that alternates along x: the quadratic term explains none of it.
    const FitEvidence line = ComputeEvidence(
        Points({{0, 0.5L}, {1, 1.5L}, {2, 4.5L}, {3, 5.5L}, {4, 8.5L}, {5, 9.5L}, {6, 12.5L}}, 2));
    ASSERT_GE(line.orders.rows.size(), 2u);
    ASSERT_TRUE(line.orders.rows[1].pValue);
    EXPECT_GT(*line.orders.rows[1].pValue, 0.05L);
    EXPECT_EQ(line.orders.recommended, 1);
}

// --- NIST StRD certified values -------------------------------------------------------------

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The value rounded to 15 significant digits, as "d.dddddddddddddde±x".
std::string Digits15(long double value) {
    char text[48];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14).ptr;
    return std::string(text, end);
}
std::string Digits15(const std::string& certified) {
    long double value = 0;
    std::from_chars(certified.data(), certified.data() + certified.size(), value);
    return Digits15(value);
}

// Equal to the certified 15 digits; a certified 0 must come out below 1e-15 of the data.
void ExpectCertified(long double value, const std::string& certified, long double scale,
                     const std::string& what) {
    long double c = 0;
    std::from_chars(certified.data(), certified.data() + certified.size(), c);
    if (c == 0)
        EXPECT_LT(std::fabs(value), 1e-15L * scale) << what;
    else
        EXPECT_EQ(Digits15(value), Digits15(certified)) << what;
}

class StrdEvidence : public testing::TestWithParam<const char*> {};

TEST_P(StrdEvidence, ExactFitMatchesTheCertifiedValues) {
    const std::string set = GetParam();
    std::ifstream json(kStrd + "certified.json");
    const nlohmann::json certified = nlohmann::json::parse(json)[set];
    const int degree = certified["degree"];
    const RunResult run = RunLines(ReadLines(kStrd + set + ".CID"), degree, false);
    ASSERT_EQ(run.order, degree);
    ASSERT_EQ(static_cast<int>(run.points.size()), certified["n"].get<int>());
    long double scale = 0;
    for (const FitPoint& point : run.points) scale = std::max(scale, std::fabs(point.y));

    const FitEvidence evidence = ComputeEvidence(run);
    ASSERT_EQ(static_cast<int>(evidence.coefficients.size()), degree + 1);
    for (int k = 0; k <= degree; ++k) {
        const CoefficientEvidence& c = evidence.coefficients[k];
        ExpectCertified(c.exact, certified["coefficients"][k], scale,
                        set + " B" + std::to_string(k));
        // Wampler1 is exact: RSS = 0 measured no scatter, and the certified sd is the
        // formula's 0.
        const bool exactSet = evidence.statistics.s == 0.0L;
        ASSERT_EQ(c.uncertainty.has_value(), !exactSet);
        ExpectCertified(c.uncertainty.value_or(0), certified["coefficient_sd"][k], scale,
                        set + " sd(B" + std::to_string(k) + ")");
    }
    ASSERT_TRUE(evidence.statistics.s);
    ExpectCertified(*evidence.statistics.s, certified["residual_sd_exact"], scale, set + " s");
    ASSERT_TRUE(evidence.statistics.rSquared);
    ExpectCertified(*evidence.statistics.rSquared, certified["r_squared"], 1, set + " R²");
}

INSTANTIATE_TEST_SUITE_P(Sets, StrdEvidence,
                         testing::Values("Norris", "Pontius", "Wampler1", "Wampler2", "Wampler3",
                                         "Wampler4", "Wampler5"));

}  // namespace
}  // namespace vemtra
