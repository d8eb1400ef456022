// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/polynom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr long double kUntouched = -777.0L;

struct Point {
    long double x;
    long double y;
};

// The arrays of one calculation run: points from slot 0, coefficient slots preset to a
// marker so that every slot the fit writes (or leaves alone) shows.
struct FitRun {
    explicit FitRun(const std::vector<Point>& points)
        : count(static_cast<std::int32_t>(points.size())) {
        x.fill(0.0L);
        y.fill(0.0L);
        coefficients.fill(kUntouched);
        for (std::size_t i = 0; i < points.size(); ++i) {
            x[i] = points[i].x;
            y[i] = points[i].y;
        }
    }
    // Returns the PlatformError message, or "" when the fit returned normally.
    std::string Fit(std::int32_t order) {
        try {
            PolyFit(x, y, count, order, coefficients);
        } catch (const PlatformError& error) {
            return error.what();
        }
        return "";
    }

    TDataArray x;
    TDataArray y;
    TDataArray coefficients;
    std::int32_t count;
};

struct ExactCase {
    const char* name;
    std::vector<Point> points;
    std::int32_t order;
    std::vector<long double> slots;  // slots 1 to order + 1, bit for bit
};

TEST(PolyFit, ResultsCarryExactlyTheRoundingOfTheWrittenOrderOfOperations) {
    const ExactCase cases[] = {
        {"no points, order 0", {}, 0, {0.0L}},
        {"no points, order 3: stops at the first step", {}, 3, {0.0L, 0.0L, 0.0L, 0.0L}},
        {"one point", {{7.25L, -2.5L}}, 0, {-2.5L}},
        {"line through two points", {{0, 1}, {2, 5}}, 1, {1.0L, 2.0L}},
        {"parabola", {{0, 0}, {1, 1}, {2, 4}, {3, 9}}, 2, {0.0L, 0.0L, 1.0L}},
        {"reciprocal products round",
         {{0, 1}, {1, 3}, {2, 5}},
         1,
         {1.0L - 0x1p-63L, 2.0L + 0x1p-62L}},
        {"later of equal pivots wins", {{-1, 1}, {1, 1}, {1, 3}}, 1, {1.5L, 0.5L}},
        {"mean times rounded reciprocal",
         {{4, 2}, {-9, 3}, {0.5L, 5}},
         0,
         {std::nextafter(10.0L / 3.0L, 4.0L)}},
        {"same rawdata twice: exact zero pivot at step 2", {{2, 1}, {2, 3}}, 1, {0.0L, 1.0L}},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        FitRun run(c.points);
        ASSERT_EQ(run.Fit(c.order), "");
        for (std::size_t k = 0; k < c.slots.size(); ++k)
            EXPECT_EQ(run.coefficients[k + 1], c.slots[k]) << "slot " << k + 1;
        EXPECT_EQ(run.coefficients[0], kUntouched);
        EXPECT_EQ(run.coefficients[c.slots.size() + 1], kUntouched);
    }
}

TEST(PolyFit, SolvesTheLargestOrderTheSolverHolds) {
    // y = 1 - 2x + 3x^2 - x^3 + 0.5x^4 + 0.25x^5 - 0.125x^6 sampled on 13 points.
    const long double expected[] = {1, -2, 3, -1, 0.5L, 0.25L, -0.125L};
    std::vector<Point> points;
    for (int i = -6; i <= 6; ++i) {
        const long double x = i * 0.5L;
        long double y = 0, power = 1;
        for (long double c : expected) y += c * power, power *= x;
        points.push_back({x, y});
    }
    FitRun run(points);
    ASSERT_EQ(run.Fit(6), "");
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(run.coefficients[k + 1], expected[k], 1e-15L) << k;
    EXPECT_EQ(run.coefficients[8], kUntouched);
}

struct ErrorCase {
    const char* name;
    std::vector<Point> points;
    std::int32_t order;
    const char* message;
};

TEST(PolyFit, FaultsBecomeThePlatformsErrors) {
    const ErrorCase cases[] = {
        {"tenth power of 1E500", {{1, 1}, {1e500L, 2}}, 5, kFloatingPointOverflow},
        {"product with the reference value", {{1e2000L, 1e3000L}}, 1, kFloatingPointOverflow},
        {"sum of reference values", {{0, 1e4932L}, {0, 1e4932L}}, 0, kFloatingPointOverflow},
        {"order 7 exceeds the solver", {{1, 2}, {2, 3}}, 7, kRangeCheckError},
        {"order 29 exceeds the solver", {{1, 2}}, 29, kRangeCheckError},
        {"order 30 exceeds the matrix", {{1, 2}}, 30, kRangeCheckError},
        {"order + 1 overflows",
         {{1, 2}},
         std::numeric_limits<std::int32_t>::max(),
         kIntegerOverflow},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitRun(c.points).Fit(c.order), c.message);
    }
}

TEST(PolyFit, LimitErrorsComeWhereTheIndexIsExceeded) {
    // Order 7: the normal equations are complete when the solver refuses them.
    FitRun order7({{1, 2}, {2, 3}});
    ASSERT_EQ(order7.Fit(7), kRangeCheckError);
    EXPECT_EQ(order7.coefficients[1], 5.0L);
    EXPECT_EQ(order7.coefficients[2], 8.0L);
    EXPECT_EQ(order7.coefficients[8], 2.0L + 128.0L * 3.0L);
    EXPECT_EQ(order7.coefficients[9], kUntouched);

    // Order 30: the clearing of row 31 is the first step out of the matrix.
    FitRun order30({{1, 2}});
    ASSERT_EQ(order30.Fit(30), kRangeCheckError);
    for (int k = 1; k <= 30; ++k) EXPECT_EQ(order30.coefficients[k], 0.0L) << k;
    EXPECT_EQ(order30.coefficients[31], kUntouched);

    // More points than the arrays hold: the first one beyond them is refused.
    FitRun tooMany({});
    tooMany.x.fill(1.0L);
    tooMany.count = kDataArraySize + 1;
    EXPECT_EQ(tooMany.Fit(1), kRangeCheckError);
}

TEST(GaussJordan, LeavesTheInverseWithItsColumnsRestored) {
    // Full pivoting takes off-diagonal pivots here, so rows are swapped and columns restored.
    const long double m[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 3, 1, 5}, {0, 0, 4, 2}};
    const long double solution[4] = {0, 1, -2, 0.5L};
    TNormalMatrix a{};
    TDataArray b{};
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            a[i][j] = m[i][j];
            b[i] += m[i][j] * solution[j];
        }
    }
    bool singular = true;
    GaussJordan(a, 3, b, singular);
    EXPECT_FALSE(singular);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(b[i], solution[i], 1e-18L) << i;
        for (int j = 1; j <= 3; ++j) {
            long double product = 0;
            for (int k = 1; k <= 3; ++k) product += m[i][k] * a[k][j];
            EXPECT_NEAR(product, i == j ? 1.0L : 0.0L, 1e-18L) << i << "," << j;
        }
    }
}

TEST(GaussJordan, ReciprocalOfATinyPivotOverflows) {
    TNormalMatrix a{};
    TDataArray b{};
    a[1][1] = 0x1p-16400L;  // a denormal: its reciprocal lies beyond the extended range
    b[1] = 1.0L;
    bool singular = true;
    try {
        GaussJordan(a, 1, b, singular);
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), kFloatingPointOverflow);
    }
    EXPECT_FALSE(singular);
}

TEST(PowerInt, RepeatedRoundedProducts) {
    EXPECT_EQ(PowerInt(0.0L, 0), 1.0L);
    EXPECT_EQ(PowerInt(1e4000L, 0), 1.0L);
    EXPECT_EQ(PowerInt(-0.0L, 1), -0.0L);
    EXPECT_TRUE(std::signbit(PowerInt(-0.0L, 1)));
    EXPECT_EQ(PowerInt(0.1L, 1), 0.1L);
    EXPECT_EQ(PowerInt(-3.0L, 5), -243.0L);
    EXPECT_EQ(PowerInt(1.1L, 4), ((1.1L * 1.1L) * 1.1L) * 1.1L);
}

TEST(PowerInt, NegativeExponentAndOverflowAreErrors) {
    const struct {
        long double x;
        std::int32_t k;
        const char* message;
    } cases[] = {
        {2.0L, -1, kRangeCheckError},
        {1e500L, 10, kFloatingPointOverflow},
        {-1e2000L, 3, kFloatingPointOverflow},
    };
    for (const auto& c : cases) {
        try {
            PowerInt(c.x, c.k);
            ADD_FAILURE() << c.k << ": no error";
        } catch (const PlatformError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.k;
        }
    }
}

}  // namespace
}  // namespace vemtra
