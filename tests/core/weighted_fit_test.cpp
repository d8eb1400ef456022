// SPDX-License-Identifier: GPL-3.0-or-later
// The exact weighted fit and the chi^2 order comparison against published and hand-worked
// rationals.
#include "core/weighted_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/number_reader.h"
#include "core/weighted_orders.h"

namespace vemtra {
namespace {

long double Read(const char* text) {
    long double value = 0;
    EXPECT_TRUE(ReadNumber(WidenAscii(text), value)) << text;
    return value;
}

std::vector<FitPoint> Points(const std::vector<long double>& x, const std::vector<long double>& y) {
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < x.size(); ++i) points.push_back({x[i], y[i], static_cast<int>(i)});
    return points;
}

// ISO/TS 28037:2010, 6.3, first example (equal weights): x = 1..6,
// y = 3.3, 5.6, 7.1, 9.3, 10.7, 12.1, u(y) = 0.5. Worked exactly: a = 28/15, b = 123/70,
// u^2(a) = 13/60, u^2(b) = 1/70, cov(a, b) = -1/20, chi^2 = 874/525 with nu = 4.
std::vector<FitPoint> IsoFirstExample(const char* const (&y)[6]) {
    std::vector<long double> ys;
    for (const char* text : y) ys.push_back(Read(text));
    return Points({1, 2, 3, 4, 5, 6}, ys);
}

TEST(WeightedFit, PublishedStraightLineExample) {
    const auto points = IsoFirstExample({"3.3", "5.6", "7.1", "9.3", "10.7", "12.1"});
    const std::vector<long double> w(6, 4.0L);  // 1 / 0.5^2, exact
    const WeightedFit fit = FitWeighted(points, w, 1);
    ASSERT_TRUE(fit.unavailable.empty());
    ASSERT_FALSE(fit.singular);
    EXPECT_EQ(fit.nu, 4);
    // The covariance does not depend on y: exactly the rationals, each rounded once.
    EXPECT_EQ(fit.covariance[0][0], 13.0L / 60);
    EXPECT_EQ(fit.covariance[1][1], 1.0L / 70);
    EXPECT_EQ(fit.covariance[0][1], -1.0L / 20);
    EXPECT_EQ(fit.covariance[1][0], -1.0L / 20);
    // The y are the 80-bit values of the decimals (within 2^-64 of them): a few units in the
    // last place at most.
    EXPECT_NEAR(fit.coefficients[0], 28.0L / 15, 4e-19L);
    EXPECT_NEAR(fit.coefficients[1], 123.0L / 70, 4e-19L);
    EXPECT_NEAR(fit.chiSquared, 874.0L / 525, 4e-18L);
    // P(chi^2_4 >= c) = e^(-c/2) (1 + c/2).
    const long double c = 874.0L / 525;
    EXPECT_NEAR(*fit.pValue, std::exp(-c / 2) * (1 + c / 2), 1e-15L);
    EXPECT_EQ(fit.consistent, true);
    // Scaled by chi^2 / nu.
    EXPECT_NEAR(fit.scaledCovariance[0][0], 13.0L / 60 * c / 4, 1e-18L);
}

// In tenths the same data are integers, the weights all equal (1/25 rounded: they cancel), so
// the coefficients are exactly 10 a = 56/3 and 10 b = 123/7, correctly rounded.
TEST(WeightedFit, PublishedExampleInTenthsGivesTheRationalsExactly) {
    const auto points = Points({1, 2, 3, 4, 5, 6}, {33, 56, 71, 93, 107, 121});
    const WeightedFit fit = FitWeighted(points, std::vector<long double>(6, 1.0L / 25), 1);
    ASSERT_EQ(fit.coefficients.size(), 2u);
    EXPECT_EQ(fit.coefficients[0], 56.0L / 3);
    EXPECT_EQ(fit.coefficients[1], 123.0L / 7);
}

// Unequal weights: with w = 1, 1, 4 at x = 0, 1, 2, y = 0, 1, 0 the normal equations are
// [[6, 9], [9, 17]] a = (1, 1), so a = (8/21, -1/7); residuals y - P = -8/21, 16/21, -2/21;
// chi^2 = 64/441 + 256/441 + 4 * 4/441 = 16/21; covariance [[17, -9], [-9, 6]] / 21.
TEST(WeightedFit, UnequalWeightsByHand) {
    const auto points = Points({0, 1, 2}, {0, 1, 0});
    const WeightedFit fit = FitWeighted(points, {1, 1, 4}, 1);
    ASSERT_EQ(fit.coefficients.size(), 2u);
    EXPECT_EQ(fit.coefficients[0], 8.0L / 21);
    EXPECT_EQ(fit.coefficients[1], -1.0L / 7);
    EXPECT_EQ(fit.chiSquared, 16.0L / 21);
    EXPECT_EQ(fit.covariance[0][0], 17.0L / 21);
    EXPECT_EQ(fit.covariance[0][1], -9.0L / 21);
    EXPECT_EQ(fit.covariance[1][1], 6.0L / 21);
    EXPECT_EQ(fit.nu, 1);
}

TEST(WeightedFit, SingularAndTooFewPoints) {
    EXPECT_TRUE(FitWeighted(Points({1, 1, 1}, {1, 2, 3}), {1, 1, 1}, 1).singular);
    const WeightedFit exact = FitWeighted(Points({1, 2}, {1, 3}), {4, 4}, 1);
    EXPECT_FALSE(exact.singular);
    EXPECT_EQ(exact.nu, 0);
    EXPECT_FALSE(exact.pValue.has_value());
    EXPECT_FALSE(exact.consistent.has_value());
    EXPECT_TRUE(exact.scaledCovariance.empty());
}

// Data that the uncertainties cannot explain: chi^2 far beyond nu, p below 0.05.
TEST(WeightedFit, InconsistentScatterIsNotConsistent) {
    const auto points = Points({1, 2, 3, 4, 5, 6}, {0, 3, 0, 3, 0, 3});
    const WeightedFit fit = FitWeighted(points, std::vector<long double>(6, 100.0L), 1);
    EXPECT_GT(fit.chiSquared, 100);
    EXPECT_LT(*fit.pValue, 0.05L);
    EXPECT_EQ(fit.consistent, false);
}

// y = x^2 at x = 0..5, u = 1: the line leaves chi^2 = 112/3 (residuals 10/3, -2/3, -8/3,
// -8/3, -2/3, 10/3), the parabola 0. P(chi^2_1 >= D) = erfc(sqrt(D / 2)).
TEST(WeightedOrders, ChiSquaredDifferenceTestPicksTheParabola) {
    const auto points = Points({0, 1, 2, 3, 4, 5}, {0, 1, 4, 9, 16, 25});
    const WeightedOrderComparison comparison =
        CompareOrdersByChiSquared(points, std::vector<long double>(6, 1.0L));
    ASSERT_EQ(comparison.rows.size(), 4u);  // order 5 would leave nu = 0
    EXPECT_EQ(comparison.rows[0].order, 1);
    EXPECT_EQ(comparison.rows[0].chiSquared, 112.0L / 3);
    EXPECT_EQ(comparison.rows[1].chiSquared, 0.0L);
    EXPECT_EQ(comparison.rows[1].drop, 112.0L / 3);
    EXPECT_NEAR(comparison.rows[1].pValue, std::erfc(std::sqrt(56.0L / 3)), 1e-22L);
    EXPECT_EQ(comparison.rows[2].drop, 0.0L);
    EXPECT_EQ(comparison.rows[2].pValue, 1.0L);
    EXPECT_EQ(comparison.recommended, 2);
}

}  // namespace
}  // namespace vemtra
