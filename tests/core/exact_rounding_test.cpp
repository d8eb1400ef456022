// SPDX-License-Identifier: GPL-3.0-or-later
// Rounding exact values to the 80-bit format: ties go to the even significand, anything past
// a tie goes away from it, and square roots round from the exact root.
#include "core/exact_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vemtra {
namespace {

mpz_class Pow2(unsigned long k) {
    mpz_class value;
    mpz_ui_pow_ui(value.get_mpz_t(), 2, k);
    return value;
}

TEST(ExactRounding, RatiosRoundToNearestWithTiesToEven) {
    const long double two64 = std::ldexp(1.0L, 64);
    struct Case {
        const char* what;
        mpz_class numerator, denominator;
        long exponent;
        long double expected;
    };
    const Case cases[] = {
        // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2: the even significand wins.
        {"tie down to even", Pow2(64) + 1, 1, 0, two64},
        {"tie up to even", Pow2(64) + 3, 1, 0, two64 + 4},
        // A hair above the tie goes up, a hair below goes down.
        {"just above a tie", (Pow2(64) + 1) * 3 + 1, 3, 0, two64 + 2},
        {"just below a tie", (Pow2(64) + 3) * 7 - 1, 7, 0, two64 + 2},
        {"negative tie", -(Pow2(64) + 1), 1, 0, -two64},
        {"one third", 1, 3, 0, 1.0L / 3.0L},
        {"scaled by 2^-100", 1, 3, -100, std::ldexp(1.0L / 3.0L, -100)},
        {"carry to the next power of two", Pow2(65) - 1, 1, 0, std::ldexp(1.0L, 65)},
        {"overflow", 1, 1, 16384, std::numeric_limits<long double>::infinity()},
        {"smallest denormal", 1, 1, -16445, std::numeric_limits<long double>::denorm_min()},
        // Half the smallest denormal ties between 0 and it: 0 is even.
        {"half the smallest denormal", 1, 1, -16446, 0.0L},
        {"above half the smallest denormal", 3, 5, -16445,
         std::numeric_limits<long double>::denorm_min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundRatio(c.numerator, c.denominator, c.exponent), c.expected) << c.what;
}

TEST(ExactRounding, SquareRootsRoundFromTheExactRoot) {
    // sqrt(2), sqrt(7/5) and sqrt(2^-3) against their decimal expansions (30 digits, read
    // with correct rounding; none lies near a tie).
    EXPECT_EQ(RoundSqrtRatio(2, 1, 0), 1.41421356237309504880168872421L);
    EXPECT_EQ(RoundSqrtRatio(7, 5, 0), 1.18321595661992320851346565831L);
    EXPECT_EQ(RoundSqrtRatio(1, 1, -3), 0.353553390593273762200422181052L);
    // An exact root stays exact, with any power of two.
    EXPECT_EQ(RoundSqrtRatio(mpz_class(9) * Pow2(140), 4, -140), 1.5L);
    EXPECT_EQ(RoundSqrtRatio(0, 7, 0), 0.0L);
    // (2^64 + 1)^2 is an exact square whose root is a tie: it must go to even.
    const mpz_class root = Pow2(64) + 1;
    EXPECT_EQ(RoundSqrtRatio(root * root, 1, 0), std::ldexp(1.0L, 64));
    EXPECT_EQ(RoundSqrtRatio(root * root + 1, 1, 0), std::ldexp(1.0L, 64) + 2);
}

// The exact rational value of a finite extended value.
mpq_class Exact(long double value) {
    const ScaledInteger scaled = ToScaledInteger(value);
    mpq_class q(scaled.integer);
    if (scaled.exponent >= 0)
        mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), scaled.exponent);
    else
        mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), -scaled.exponent);
    return q;
}

// Random operands from 1 to 2000 bits, many of them near a rounding boundary (a quotient whose
// bits below the 64th are 1000...0 plus or minus a little): every result is checked against
// its neighbours with exact rationals, so the quick route and the exact one are both held to
// "nearest, ties to even".
TEST(ExactRounding, RandomRatiosAndRootsAreTheNearest) {
    gmp_randclass random(gmp_randinit_default);
    random.seed(20260601);
    const long double inf = std::numeric_limits<long double>::infinity();
    for (int i = 0; i < 4000; ++i) {
        mpz_class numerator,
            denominator = random.get_z_bits(1 + mpz_class(random.get_z_range(2000)).get_ui()) + 1;
        if (i % 2 == 0) {
            numerator = random.get_z_bits(1 + mpz_class(random.get_z_range(2000)).get_ui()) + 1;
        } else {  // (a 64-bit significand + 1/2) * 2^20, give or take a little: near a tie
            const mpz_class middle = (random.get_z_bits(64) | (mpz_class(1) << 63)) * 2 + 1;
            numerator = (middle << 20) * denominator + (random.get_z_range(2001) - 1000);
            denominator <<= 21;
        }
        const mpq_class exact(numerator, denominator);
        const long double value = RoundRatio(numerator, denominator, 0);
        ASSERT_TRUE(std::isfinite(value));
        const mpq_class low = (Exact(value) + Exact(std::nextafter(value, -inf))) / 2;
        const mpq_class high = (Exact(value) + Exact(std::nextafter(value, inf))) / 2;
        ASSERT_TRUE(low <= exact && exact <= high) << i;
        if (exact == low || exact == high) {
            const ScaledInteger scaled = ToScaledInteger(value);
            EXPECT_TRUE(mpz_sizeinbase(scaled.integer.get_mpz_t(), 2) < 64) << "tie to odd " << i;
        }
        const long double root = RoundSqrtRatio(exact.get_num(), exact.get_den(), 0);
        const mpq_class rootLow = (Exact(root) + Exact(std::nextafter(root, -inf))) / 2;
        const mpq_class rootHigh = (Exact(root) + Exact(std::nextafter(root, inf))) / 2;
        ASSERT_TRUE(rootLow * rootLow <= exact && exact <= rootHigh * rootHigh) << i;
    }
}

TEST(ExactRounding, ScaledIntegersAreExactAndOdd) {
    const long double values[] = {1.0L, -0.1L, 3.0L * std::ldexp(1.0L, 70),
                                  std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::max()};
    for (long double value : values) {
        const ScaledInteger scaled = ToScaledInteger(value);
        EXPECT_TRUE(mpz_odd_p(scaled.integer.get_mpz_t())) << static_cast<double>(value);
        EXPECT_EQ(RoundRatio(scaled.integer, 1, scaled.exponent), value);
    }
}

}  // namespace
}  // namespace vemtra
