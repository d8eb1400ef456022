// SPDX-License-Identifier: GPL-3.0-or-later
// Generalized distance regression against the published example with uncertainties in both
// variables, and its reduction to the exact weighted fit when the readings are exact.
#include "core/distance_regression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/number_reader.h"
#include "core/weighted_fit.h"

namespace vemtra {
namespace {

long double Read(const char* text) {
    long double value = 0;
    EXPECT_TRUE(ReadNumber(WidenAscii(text), value)) << text;
    return value;
}

PointUncertainties Uncertainties(const std::vector<long double>& uy,
                                 const std::vector<long double>& ux) {
    PointUncertainties u;
    u.ref = uy;
    for (const long double value : uy) u.weight.push_back(1 / (value * value));
    u.raw = ux;
    return u;
}

// ISO/TS 28037:2010, 7.4 (generalized distance regression, uncertainties in x and y): the
// example's data and its published results, a = 0.5788, b = 2.1597, u(a) = 0.4764,
// u(b) = 0.1355, cov(a, b) = -0.0577, chi^2_obs = 2.743 with nu = 4; compared to half a unit in
// the last published digit.
TEST(DistanceRegression, PublishedStraightLineExampleWithUncertainXAndY) {
    const char* const xs[] = {"1.2", "1.9", "2.9", "4.0", "4.7", "5.9"};
    const char* const ys[] = {"3.4", "4.4", "7.2", "8.5", "10.8", "13.5"};
    std::vector<FitPoint> points;
    for (int i = 0; i < 6; ++i) points.push_back({Read(xs[i]), Read(ys[i]), i});
    const long double u2 = Read("0.2"), u4 = Read("0.4");
    const PointUncertainties u = Uncertainties({u2, u2, u2, u4, u4, u4}, {u2, u2, u2, u2, u2, u2});
    const DistanceRegression fit = FitDistance(points, u, 1);
    ASSERT_TRUE(fit.failure.empty()) << fit.failure;
    EXPECT_TRUE(fit.converged);
    EXPECT_GE(fit.iterations, 2);
    EXPECT_LE(fit.iterations, 20);
    EXPECT_EQ(fit.nu, 4);
    EXPECT_NEAR(fit.coefficients[0], 0.5788L, 0.00005L);
    EXPECT_NEAR(fit.coefficients[1], 2.1597L, 0.00005L);
    EXPECT_NEAR(std::sqrt(fit.covariance[0][0]), 0.4764L, 0.00005L);
    EXPECT_NEAR(std::sqrt(fit.covariance[1][1]), 0.1355L, 0.00005L);
    EXPECT_NEAR(fit.covariance[0][1], -0.0577L, 0.00005L);
    EXPECT_NEAR(fit.chiSquared, 2.743L, 0.0005L);
    EXPECT_EQ(fit.consistent, true);
    // Every footpoint lies on the curve's side of its reading by the amount its uncertainty
    // allows: within a few u(x).
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_LT(std::fabs(fit.footpoints[i] - points[i].x), 3 * u2);
}

// With exact readings the footpoints are the readings and the fit is the exact weighted one
// (to the rounding of the iteration): the same coefficients, covariance and chi^2.
TEST(DistanceRegression, ExactReadingsGiveTheWeightedFit) {
    std::vector<FitPoint> points;
    for (int i = 0; i < 12; ++i) {
        const long double x = 1000 + 37 * i;
        points.push_back({x, 2 + 0.01L * x - 3e-6L * x * x + ((i % 3) - 1) * 0.02L, i});
    }
    const PointUncertainties u =
        Uncertainties(std::vector<long double>(12, 0.0625L), std::vector<long double>(12, 0.0L));
    const DistanceRegression distance = FitDistance(points, u, 2);
    const WeightedFit weighted = FitWeighted(points, u.weight, 2);
    ASSERT_TRUE(distance.failure.empty());
    EXPECT_TRUE(distance.converged);
    for (int k = 0; k < 3; ++k) {
        const long double scale = std::sqrt(weighted.covariance[k][k]);
        EXPECT_NEAR(distance.coefficients[k], weighted.coefficients[k], 1e-9L * scale);
        EXPECT_NEAR(distance.covariance[k][k], weighted.covariance[k][k],
                    1e-12L * weighted.covariance[k][k]);
    }
    EXPECT_NEAR(distance.chiSquared, weighted.chiSquared, 1e-12L * weighted.chiSquared);
}

TEST(DistanceRegression, SingularStartIsAFailure) {
    std::vector<FitPoint> points = {{1, 1, 0}, {1, 2, 1}, {1, 3, 2}};
    const PointUncertainties u = Uncertainties({1, 1, 1}, {1, 1, 1});
    EXPECT_FALSE(FitDistance(points, u, 1).failure.empty());
}

// A cap of one iteration on a problem that needs more: reported, not hidden.
TEST(DistanceRegression, CappedIterationsAreReported) {
    const char* const xs[] = {"1.2", "1.9", "2.9", "4.0", "4.7", "5.9"};
    const char* const ys[] = {"3.4", "4.4", "7.2", "8.5", "10.8", "13.5"};
    std::vector<FitPoint> points;
    for (int i = 0; i < 6; ++i) points.push_back({Read(xs[i]), Read(ys[i]), i});
    const PointUncertainties u =
        Uncertainties(std::vector<long double>(6, 0.2L), std::vector<long double>(6, 0.2L));
    DistanceOptions options;
    options.maxIterations = 1;
    const DistanceRegression fit = FitDistance(points, u, 1, options);
    EXPECT_TRUE(fit.failure.empty());
    EXPECT_FALSE(fit.converged);
    EXPECT_EQ(fit.iterations, 1);
}

}  // namespace
}  // namespace vemtra
