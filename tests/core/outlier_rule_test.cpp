// SPDX-License-Identifier: GPL-3.0-or-later
// The outlier rule against the leave-one-out definition of the externally studentized residual,
// computed by the ordinary evidence on the other points, and Student's t tables.
#include "core/outlier_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/centred_basis.h"
#include "core/exact_fit.h"
#include "core/fit_evidence.h"

namespace vemtra {
namespace {

std::vector<FitPoint> Points(const std::vector<long double>& x, const std::vector<long double>& y) {
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < x.size(); ++i) points.push_back({x[i], y[i], static_cast<int>(i)});
    return points;
}

// t_i = (y_i - P_(i)(x_i)) / sqrt(s_(i)^2 + u_c(i)(x_i)^2), from the fit without point i.
long double LeaveOneOut(const std::vector<FitPoint>& points, std::size_t i, int order) {
    RunResult run{RunEnding::Report, order, {}, false, {}};
    for (std::size_t j = 0; j < points.size(); ++j)
        if (j != i) run.points.push_back(points[j]);
    const FitEvidence evidence = ComputeEvidence(run);
    const EvaluationResult result = Evaluate(evidence, points[i].x, true);
    EXPECT_TRUE(result.prediction) << result.refusal;
    return (points[i].y - result.prediction->value) / result.prediction->predictionUncertainty;
}

TEST(OutlierRule, ExternallyStudentizedResidualsAreLeaveOneOutResiduals) {
    const auto points = Points({0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                               {1.5L, 3.25L, 5, 7.5L, 9, 16, 13, 14.75L, 17, 19.25L});
    const WeightedFit fit = FitWeighted(points, {}, 1);
    const OutlierCheck check = CheckOutliers(fit);
    ASSERT_EQ(check.studentized.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_TRUE(check.studentized[i].has_value()) << i;
        const long double expected = LeaveOneOut(points, i, 1);
        EXPECT_NEAR(*check.studentized[i], expected, 1e-15L * std::fabs(expected)) << i;
    }
    // 10 points, nu - 1 = 7: the 1 - 0.05/20 point of t(7) is 4.02933717764248497; the
    // planted point at x = 5 lies beyond it, no other does.
    ASSERT_TRUE(check.critical.has_value());
    EXPECT_NEAR(*check.critical, 4.02933717764248497L, 1e-15L);
    EXPECT_EQ(check.flagged, (std::vector<std::size_t>{5}));
    EXPECT_NE(check.rule.find("Bonferroni"), std::string::npos);
}

// The evidence computes the same t_i from its own exact solution (with the sign of the
// difference, calculated - reference) and flags the same points.
TEST(OutlierRule, TheEvidenceAgreesWithTheCheck) {
    const auto points = Points({0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                               {1.5L, 3.25L, 5, 7.5L, 9, 16, 13, 14.75L, 17, 19.25L});
    const OutlierCheck check = CheckOutliers(FitWeighted(points, {}, 1));
    RunResult run{RunEnding::Report, 1, {}, false, points};
    const FitEvidence evidence = ComputeEvidence(run);
    ASSERT_EQ(evidence.points.size(), points.size());
    EXPECT_EQ(evidence.statistics.outlierCritical, check.critical);
    EXPECT_EQ(evidence.statistics.outlierRule, check.rule);
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_TRUE(check.studentized[i]);
        EXPECT_EQ(evidence.points[i].studentized, -*check.studentized[i]) << i;
        EXPECT_EQ(evidence.points[i].suspectedOutlier, i == 5) << i;
    }
}

// Weighted: t_i is dimensionless, so weights all multiplied by 9 leave every t_i as it is, to the
// last bit (both come from the same exact value).
TEST(OutlierRule, WeightedResidualsDoNotDependOnTheScaleOfTheWeights) {
    const auto points = Points({0, 1, 2, 3, 4, 5}, {0.25L, 1.5L, 1.75L, 3.5L, 3.75L, 5.5L});
    const std::vector<long double> w = {1, 4, 1, 4, 1, 4};
    const OutlierCheck weighted = CheckOutliers(FitWeighted(points, w, 1));
    std::vector<long double> w9;
    for (const long double value : w) w9.push_back(9 * value);
    const OutlierCheck scaled = CheckOutliers(FitWeighted(points, w9, 1));
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(weighted.studentized[i], scaled.studentized[i]) << i;
    // n = 6 at order 1: the 1 - 0.05/12 point of t(3) is 6.23154347336649416.
    EXPECT_NEAR(*weighted.critical, 6.23154347336649416L, 1e-15L);
}

TEST(OutlierRule, TooFewDegreesOfFreedom) {
    const OutlierCheck check = CheckOutliers(FitWeighted(Points({0, 1, 2}, {0, 1, 3}), {}, 1));
    EXPECT_FALSE(check.critical.has_value());
    EXPECT_TRUE(check.flagged.empty());
}

// x = 0..3 in t: -3/4, -1/4, 1/4, 3/4 (centre 3/2, scale 2): T'T = [[4, 0], [0, 5/4]], condition
// 3.2, the same for the readings shifted by a million, where the raw powers' one explodes.
TEST(CentredBasis, ConditionNumberIsShiftInvariant) {
    const auto near = Points({0, 1, 2, 3}, {1, 2, 4, 3});
    const auto far = Points({1e6L, 1e6L + 1, 1e6L + 2, 1e6L + 3}, {1, 2, 4, 3});
    EXPECT_NEAR(CentredConditionNumber(near, {}, 1), 3.2L, 1e-17L);
    EXPECT_NEAR(CentredConditionNumber(far, {}, 1), 3.2L, 1e-17L);
    const ScaledPoints scaled = ScalePoints(far);
    EXPECT_GT(NormalConditionNumber(scaled, SolveExact(scaled, 1)), 1e12L);
    EXPECT_EQ(ChooseCentredBasis(3, 61443).centre, 30723.0L);
    EXPECT_EQ(ChooseCentredBasis(3, 61443).scale, 32768.0L);
}

}  // namespace
}  // namespace vemtra
