// SPDX-License-Identifier: GPL-3.0-or-later
// A reading's budget, forward and inverse, against hand-worked budgets, Student's t tables,
// exact roots, and a generalized least-squares fit that carries the common part as data
// covariance.
#include "core/reading_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/exact_value.h"
#include "core/inverse_reading.h"
#include "core/number_reader.h"
#include "core/polynomial_roots.h"

namespace vemtra {
namespace {

std::vector<FitPoint> Points(const std::vector<long double>& x, const std::vector<long double>& y) {
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < x.size(); ++i) points.push_back({x[i], y[i], static_cast<int>(i)});
    return points;
}

// Curve 3/8 and scatter 1/2 share nu = 1 (one term of 5/8), reading 5/8: u_c^2 = 50/64,
// nu_eff = (50/64)^2 / (25/64)^2 * 1 = 4. At nu = 4, P(|T| <= 2) = sin(t)(1 + cos^2(t)/2) with
// tan t = 2/sqrt(4): 5 / (4 sqrt 2); the 97.5 % point of t(4) is 2.77644510519779436.
TEST(ReadingBudget, WelchSatterthwaiteOfAHandWorkedBudget) {
    ReadingBudget budget;
    budget.curve = 0.375L;
    budget.scatter = 0.5L;
    budget.reading = 0.625L;
    CombineBudget(budget, 1, CoverageRule::K2);
    EXPECT_EQ(budget.combined, std::sqrt(50.0L / 64));
    ASSERT_TRUE(budget.nuEffective.has_value());
    EXPECT_EQ(*budget.nuEffective, 4.0L);
    EXPECT_EQ(budget.k, 2.0L);
    EXPECT_NEAR(budget.coverage, 5 / (4 * std::sqrt(2.0L)), 1e-17L);
    EXPECT_EQ(budget.expanded, 2 * budget.combined);

    CombineBudget(budget, 1, CoverageRule::StudentT95);
    EXPECT_NEAR(budget.k, 2.77644510519779436L, 1e-17L);
    EXPECT_NEAR(budget.coverage, 0.95L, 1e-17L);

    // Known uncertainties (no nu): infinite nu_eff, the normal distribution.
    CombineBudget(budget, std::nullopt, CoverageRule::StudentT95);
    EXPECT_FALSE(budget.nuEffective.has_value());
    EXPECT_NEAR(budget.k, 1.959963984540054L, 1e-15L);
    CombineBudget(budget, std::nullopt, CoverageRule::K2);
    EXPECT_NEAR(budget.coverage, std::erf(std::sqrt(2.0L)), 1e-17L);
}

// The unweighted fit of (0, 1), (1, 3), (2, 7), (3, 13): P = 4x, s^2 = 2, nu = 2,
// h(x) = 1/4 + (x - 3/2)^2 / 5. At x0 = 1 with u(x0) = 1/4: curve^2 = 2 * 3/10, scatter^2 = 2,
// reading = 4/4 = 1; u_c^2 = 18/5, nu_eff = (18/5)^2 / ((13/5)^2 / 2) = 648/169.
TEST(ReadingBudget, ForwardBudgetOfAnUnweightedFit) {
    const WeightedFit fit = FitWeighted(Points({0, 1, 2, 3}, {1, 3, 7, 13}), {}, 1);
    const CalibrationCurve curve = CurveFromUnweighted(fit);
    const BudgetResult result = ForwardBudget(curve, 1, 0.25L);
    ASSERT_TRUE(result.budget) << result.refusal;
    const ReadingBudget& b = *result.budget;
    EXPECT_EQ(b.value, 4.0L);
    EXPECT_EQ(b.sensitivity, 4.0L);
    EXPECT_NEAR(b.curve, std::sqrt(0.6L), 1e-18L);
    EXPECT_EQ(b.scatter, std::sqrt(2.0L));
    EXPECT_EQ(b.reading, 1.0L);
    EXPECT_EQ(b.common, 0.0L);
    EXPECT_NEAR(b.combined, std::sqrt(3.6L), 1e-18L);
    EXPECT_NEAR(*b.nuEffective, 648.0L / 169, 1e-17L);
    EXPECT_FALSE(b.extrapolated);
    EXPECT_TRUE(ForwardBudget(curve, 3.5L, 0).budget->extrapolated);
    // nu = 0: no scatter measured, no budget.
    const WeightedFit exact = FitWeighted(Points({0, 1}, {1, 3}), {}, 1);
    EXPECT_FALSE(ForwardBudget(CurveFromUnweighted(exact), 0.5L, 0).budget);
}

// Exact generalized least squares with V = diag(u_i^2) + U^2 11' (the common part as data
// covariance), by Gauss-Jordan over the rationals: the prediction variance
// v' (X' V^-1 X)^-1 v.
mpq_class GeneralizedVariance(const std::vector<FitPoint>& points,
                              const std::vector<long double>& u, long double common,
                              long double x0) {
    const std::size_t n = points.size();
    const mpq_class c2 = ExactRational(common) * ExactRational(common);
    RationalMatrix a(n, std::vector<mpq_class>(2 * n));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) a[i][j] = c2;
        a[i][i] += ExactRational(u[i]) * ExactRational(u[i]);
        a[i][n + i] = 1;
    }
    for (std::size_t col = 0; col < n; ++col) {
        const mpq_class head = a[col][col];
        for (auto& cell : a[col]) cell /= head;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == col) continue;
            const mpq_class factor = a[i][col];
            for (std::size_t j = 0; j < 2 * n; ++j) a[i][j] -= factor * a[col][j];
        }
    }
    // X' V^-1 X for a line, then its inverse.
    mpq_class m00 = 0, m01 = 0, m11 = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const mpq_class& v = a[i][n + j];
            const mpq_class xi = ExactRational(points[i].x), xj = ExactRational(points[j].x);
            m00 += v;
            m01 += xi * v;
            m11 += xi * v * xj;
        }
    const mpq_class det = m00 * m11 - m01 * m01;
    const mpq_class x = ExactRational(x0);
    return (m11 - 2 * m01 * x + m00 * x * x) / det;
}

// The common part: carried whole as a term of every reading (not in the weights), it equals the
// generalized fit with the data covariance U^2 11', and it does not shrink with n.
TEST(ReadingBudget, CommonPartMatchesGeneralizedLeastSquaresAndDoesNotShrink) {
    const std::vector<FitPoint> points = Points({0, 1, 2, 3, 5}, {0.5L, 1.25L, 2, 3.5L, 4.75L});
    const std::vector<long double> u = {0.25L, 0.5L, 0.25L, 0.125L, 0.5L};
    std::vector<long double> w;
    for (const long double value : u) w.push_back(1 / (value * value));
    const long double common = 0.375L;
    const CalibrationCurve curve = CurveFromWeighted(FitWeighted(points, w, 1), false, common);
    for (const long double x0 : {0.0L, 1.5L, 4.0L}) {
        const ReadingBudget b = *ForwardBudget(curve, x0, 0).budget;
        const long double expected = RoundRational(GeneralizedVariance(points, u, common, x0));
        EXPECT_NEAR(b.combined * b.combined, expected, 1e-17L * expected) << x0;
        EXPECT_EQ(b.common, common);
    }

    // 4 and 400 points of the same quality: the curve term falls by about 10, the common term
    // stays as it is.
    auto budgetOf = [&](int n) {
        std::vector<FitPoint> many;
        for (int i = 0; i < n; ++i) {
            const long double x = static_cast<long double>(i) / (n - 1);
            many.push_back({x, 1 + 2 * x + ((i % 2) ? 0.0625L : -0.0625L), i});
        }
        const WeightedFit fit = FitWeighted(many, std::vector<long double>(n, 16.0L), 1);
        return *ForwardBudget(CurveFromWeighted(fit, false, common), 0.5L, 0).budget;
    };
    const ReadingBudget few = budgetOf(4), lots = budgetOf(400);
    EXPECT_EQ(few.common, common);
    EXPECT_EQ(lots.common, common);
    EXPECT_LT(lots.curve, few.curve / 9);
    EXPECT_GT(lots.combined, common);
}

TEST(PolynomialRoots, ExactRootsCorrectlyRounded) {
    const std::vector<mpq_class> square = {-2, 0, 1};
    const auto one = RootsInInterval(square, 0, 4);
    ASSERT_TRUE(one && one->size() == 1);
    EXPECT_EQ(one->front(), std::sqrt(2.0L));  // IEEE square root: correctly rounded
    const auto two = RootsInInterval(square, -4, 4);
    ASSERT_TRUE(two && two->size() == 2);
    EXPECT_EQ((*two)[0], -std::sqrt(2.0L));
    EXPECT_EQ((*two)[1], std::sqrt(2.0L));
    EXPECT_TRUE(RootsInInterval({1, 0, 1}, -4, 4)->empty());
    EXPECT_FALSE(RootsInInterval({0, 0}, 0, 1).has_value());
    // x^3 = 2: the cube root of 2 to 30 digits, 1.25992104989487316476721060728.
    const auto cube = RootsInInterval({-2, 0, 0, 1}, -10, 10);
    ASSERT_TRUE(cube && cube->size() == 1);
    EXPECT_EQ(cube->front(), 1.25992104989487316476721060728L);
    // A double root at x = 1 where (x - 1)^2 touches 0, and the ends of the interval.
    const auto touch = RootsInInterval({1, -2, 1}, -3, 3);
    ASSERT_TRUE(touch && touch->size() == 1);
    EXPECT_EQ(touch->front(), 1.0L);
    const auto ends = RootsInInterval({-1, 0, 1}, -1, 1);
    ASSERT_TRUE(ends && ends->size() == 2);
    EXPECT_EQ((*ends)[0], -1.0L);
    EXPECT_EQ((*ends)[1], 1.0L);
}

CalibrationCurve SquareCurve(long double lo, long double hi) {
    CalibrationCurve curve;
    curve.coefficients = {-2, 0, 1};
    curve.centredCovariance = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    curve.xMin = lo;
    curve.xMax = hi;
    return curve;
}

TEST(InverseReading, TheOneRootInsideTheRangeOrARefusal) {
    const BudgetResult one = InverseBudget(SquareCurve(0, 4), 0, 0.5L);
    ASSERT_TRUE(one.budget) << one.refusal;
    EXPECT_EQ(one.budget->value, std::sqrt(2.0L));
    // u(x) = u(Y) / P'(x) = 0.5 / (2 sqrt 2).
    EXPECT_NEAR(one.budget->reading, 0.25L / std::sqrt(2.0L), 1e-18L);
    EXPECT_EQ(InverseBudget(SquareCurve(0, 4), 7, 0).budget->value, 3.0L);

    const BudgetResult two = InverseBudget(SquareCurve(-4, 4), 0, 0);
    EXPECT_FALSE(two.budget);
    EXPECT_NE(two.refusal.find("2 raw readings"), std::string::npos) << two.refusal;
    const BudgetResult none = InverseBudget(SquareCurve(0, 4), 20, 0);
    EXPECT_FALSE(none.budget);
    EXPECT_NE(none.refusal.find("no raw reading"), std::string::npos) << none.refusal;
}

// ISO/TS 28037:2010, 6.3's line a = 28/15, b = 123/70 (known u(y) = 0.5, so the covariance
// [[13/60, -1/20], [-1/20, 1/70]]); a measured Y = 10.5 with u(Y) = 0.5 gives
// x = (Y - a) / b = 1813/369 and u^2(x) = (u^2(Y) + u^2(a) + 2 x cov + x^2 u^2(b)) / b^2.
TEST(InverseReading, PublishedLineFromAMeasuredY) {
    std::vector<FitPoint> points;
    const char* const ys[] = {"3.3", "5.6", "7.1", "9.3", "10.7", "12.1"};
    for (int i = 0; i < 6; ++i) {
        long double y = 0;
        ASSERT_TRUE(ReadNumber(WidenAscii(ys[i]), y));
        points.push_back({static_cast<long double>(i + 1), y, i});
    }
    const CalibrationCurve curve =
        CurveFromWeighted(FitWeighted(points, std::vector<long double>(6, 4.0L), 1), false);
    const BudgetResult result = InverseBudget(curve, 10.5L, 0.5L);
    ASSERT_TRUE(result.budget) << result.refusal;
    const mpq_class x(1813, 369), b(123, 70);
    const mpq_class u2 = (mpq_class(1, 4) + mpq_class(13, 60) - x / 10 + x * x / 70) / (b * b);
    EXPECT_NEAR(result.budget->value, RoundRational(x), 1e-17L);
    EXPECT_NEAR(result.budget->combined, std::sqrt(RoundRational(u2)), 1e-16L);
    EXPECT_FALSE(result.budget->nuEffective.has_value());
}

}  // namespace
}  // namespace vemtra
