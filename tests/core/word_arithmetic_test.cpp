// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-width integers against GMP's exact integers, and the double-word roundings against
// the exact rationals: a quick answer is either refused or the correctly rounded value,
// checked here by exact comparisons with the midpoints between 80-bit neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "core/double_word.h"
#include "core/exact_rounding.h"
#include "core/exact_value.h"
#include "core/fixed_integer.h"

namespace vemtra {
namespace {

mpz_class Pow2(unsigned long k) {
    mpz_class value;
    mpz_ui_pow_ui(value.get_mpz_t(), 2, k);
    return value;
}

// value modulo 2^(64 words), as a signed integer of that width.
mpz_class Wrapped(const mpz_class& value, int words) {
    const mpz_class modulus = Pow2(64UL * static_cast<unsigned long>(words));
    mpz_class r;
    mpz_fdiv_r(r.get_mpz_t(), value.get_mpz_t(), modulus.get_mpz_t());
    if (r >= modulus / 2) r -= modulus;
    return r;
}

mpz_class RandomInteger(std::mt19937_64& random, int bits) {
    mpz_class value = 0;
    for (int i = 0; i < bits; i += 64)
        value = value * Pow2(64) + mpz_class(std::to_string(random()));
    value %= Pow2(static_cast<unsigned long>(bits));
    return random() % 2 ? value : mpz_class(-value);
}

mpz_class ValueOf(const BinaryFactor& f) {
    mpz_class value(std::to_string(f.significand));
    value *= Pow2(static_cast<unsigned long>(f.shift));
    return f.negative ? mpz_class(-value) : value;
}

TEST(FixedInteger, ArithmeticIsGmpsModuloTheWidth) {
    std::mt19937_64 random(15);
    // Widths 1 to 8 are written out at compile time, wider ones loop: both are covered.
    for (int words = 1; words <= 12; ++words) {
        for (int trial = 0; trial < 300; ++trial) {
            const int bits = 1 + static_cast<int>(random() % (64 * words + 40));  // some wrap
            const mpz_class a = RandomInteger(random, bits), c = RandomInteger(random, bits);
            BinaryFactor f;
            f.significand = trial % 7 == 0 ? ~std::uint64_t{0} : random();
            f.shift = trial % 3 == 0 ? 0 : static_cast<long>(random() % 130);
            f.negative = trial % 2 == 0;
            FixedInteger x(words), addend(words), other(words);
            x.Assign(a);
            addend.Assign(c);
            other.Assign(c);

            FixedInteger product = x;
            product.MultiplyAdd(f, addend);
            mpz_class got;
            product.ToMpz(got);
            EXPECT_EQ(got, Wrapped(a * ValueOf(f) + c, words)) << words << " " << trial;

            // c + a x + c x^2 + a x^3 by Horner's rule, with every factor route.
            FixedInteger polynomial(words);
            polynomial.Horner({addend, x, addend, x}, f);
            polynomial.ToMpz(got);
            const mpz_class fx = ValueOf(f);
            EXPECT_EQ(got, Wrapped(((a * fx + c) * fx + a) * fx + c, words))
                << words << " " << trial;

            FixedInteger difference = x;
            difference.Subtract(other);
            difference.ToMpz(got);
            EXPECT_EQ(got, Wrapped(a - c, words));
            FixedInteger sum = x;
            sum.Add(other);
            sum.ToMpz(got);
            EXPECT_EQ(got, Wrapped(a + c, words));

            // Comparisons and leading bits of values that fit the width.
            const mpz_class wa = Wrapped(a, words), wc = Wrapped(c, words);
            const int expected = mpz_cmpabs(wa.get_mpz_t(), wc.get_mpz_t());
            if (wc != -Pow2(64UL * static_cast<unsigned long>(words) - 1)) {
                FixedInteger magnitude(words);
                magnitude.Assign(mpz_class(abs(wc)));
                EXPECT_EQ(x.ExceedsMagnitude(magnitude), expected > 0);
                EXPECT_FALSE(magnitude.ExceedsMagnitude(magnitude));  // equal is not beyond
                FixedInteger negated = magnitude;
                negated.Negate();
                EXPECT_FALSE(negated.ExceedsMagnitude(magnitude));
            }
            EXPECT_EQ(x.IsNegative(), wa < 0);
            EXPECT_EQ(x.IsZero(), wa == 0);
            if (wa == 0 || wa == -Pow2(64UL * static_cast<unsigned long>(words) - 1)) continue;
            Uint128 leading = 0;
            const long length = x.LeadingBits(leading);
            EXPECT_EQ(length, static_cast<long>(mpz_sizeinbase(wa.get_mpz_t(), 2)));
            const mpz_class magnitude = abs(wa);
            const mpz_class top =
                length >= 128 ? mpz_class(magnitude >> static_cast<unsigned long>(length - 128))
                              : mpz_class(magnitude << static_cast<unsigned long>(128 - length));
            EXPECT_EQ(static_cast<std::uint64_t>(leading >> 64), mpz_getlimbn(top.get_mpz_t(), 1));
            EXPECT_EQ(static_cast<std::uint64_t>(leading), mpz_getlimbn(top.get_mpz_t(), 0));
        }
    }
}

TEST(FixedInteger, FactorsAreTheExactBinaryValues) {
    const long double values[] = {1.0L,     -3.0L,       0.1L,  -1e300L,    1e-300L,
                                  65535.0L, 0x1p63L + 1, -0.0L, 0x1p-16445L};
    for (const long double value : values) {
        const long common = -16500;
        const BinaryFactor f = FactorOf(value, common);
        // value = +-significand * 2^(shift + common), exactly.
        const mpq_class exact = ExactRational(value);
        mpq_class rebuilt(ValueOf(f));
        rebuilt = TimesPowerOfTwo(rebuilt, common);
        EXPECT_EQ(rebuilt, exact) << static_cast<double>(value);
        mpz_class integer;  // the same value as ScalePoints's integer
        if (value != 0) {
            integer = ValueOf(f);
            BinaryFactor again;
            ASSERT_TRUE(FactorOf(integer, again));
            EXPECT_EQ(ValueOf(again), integer);
        }
    }
    // More than 64 bits between the lowest and the highest set bit: no one-word factor.
    BinaryFactor f;
    EXPECT_FALSE(FactorOf(Pow2(70) + 1, f));
}

// Whether r is the 80-bit value nearest q > 0 (ties to the even significand), by exact
// comparison of q, or of q's root when root, with the midpoints next to r.
bool IsNearest(long double r, const mpq_class& q, bool root = false) {
    if (!(r > 0) || !std::isfinite(r)) return false;
    const long double up = std::nextafter(r, std::numeric_limits<long double>::infinity());
    const long double down = std::nextafter(r, 0.0L);
    const mpq_class value = ExactRational(r);
    mpq_class high = (value + ExactRational(up)) / 2, low = (value + ExactRational(down)) / 2;
    if (root) {
        high *= high;
        low *= low;
    }
    if (q > low && q < high) return true;
    std::uint64_t significand = 0;
    std::memcpy(&significand, &r, sizeof significand);
    return (q == low || q == high) && significand % 2 == 0;
}

DoubleWord Leading(const mpz_class& v, long& scale) {
    const long bits = static_cast<long>(mpz_sizeinbase(v.get_mpz_t(), 2));
    const mpz_class magnitude = abs(v);
    const mpz_class top = bits >= 128
                              ? mpz_class(magnitude >> static_cast<unsigned long>(bits - 128))
                              : mpz_class(magnitude << static_cast<unsigned long>(128 - bits));
    scale = bits - 1;
    return FromLeading((static_cast<Uint128>(mpz_getlimbn(top.get_mpz_t(), 1)) << 64) |
                       mpz_getlimbn(top.get_mpz_t(), 0));
}

// Quotients and roots a given distance from a midpoint between two 80-bit neighbours: far
// ones must be answered, near ones (2^-60 of a unit and closer, exact ties too) refused, and
// every answer must be the nearest value.
// Below a power of two the unit halves: the midpoint under 2^63 is 2^63 - 1/4, not - 1/2.
// Values (2^103 + offset) / 2^40 = 2^63 + offset / 2^40 on either side of it, and at it.
TEST(DoubleWord, BelowAPowerOfTwoTheMidpointIsAQuarterUnitAway) {
    struct Case {
        long offsetBits;  // offset = -2^38 (the midpoint) + sign 2^offsetBits
        int sign;         // 0 for the midpoint itself
        bool answered;
        long double expected;
    };
    const Case cases[] = {
        {30, 1, true, 0x1p63L},          // 2^-10 above the midpoint
        {30, -1, true, 0x1p63L - 0.5L},  // 2^-10 below it
        {0, 0, false, 0},                // the midpoint: a tie
        {10, 1, false, 0},               // 2^-30 above: within the guard
        {10, -1, false, 0},              // 2^-30 below
        {37, 1, true, 0x1p63L},          // 2^63 - 1/8
    };
    for (const Case& c : cases) {
        mpz_class n = Pow2(103) - Pow2(38);
        if (c.sign != 0) n += c.sign * Pow2(static_cast<unsigned long>(c.offsetBits));
        const mpz_class denominator = Pow2(40);
        long nScale = 0, dScale = 0;
        const DoubleWord approximation = Divide(Leading(n, nScale), Leading(denominator, dScale));
        long double quick = 0;
        const bool given = RoundToExtended(approximation, nScale - dScale, quick);
        SCOPED_TRACE(c.offsetBits * c.sign);
        EXPECT_EQ(given, c.answered);
        if (given) {
            EXPECT_EQ(quick, c.expected);
            EXPECT_EQ(quick, RoundRatio(n, denominator, 0));
        }
    }
}

TEST(DoubleWord, RoundsAsTheExactValueOrRefuses) {
    std::mt19937_64 random(80);
    int answered = 0, refused = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        // The midpoint M + 1/2 of a 64-bit significand M, scaled by 2^exponent.
        const mpz_class m = mpz_class(std::to_string(random() | (std::uint64_t{1} << 63)));
        const long exponent = static_cast<long>(random() % 400) - 200;
        // Distance from the midpoint: 2^-(distanceBits + 1) units, above or below, or a tie;
        // half of them far enough to be answered.
        const int distanceBits = static_cast<int>(trial % 2 ? random() % 15 : 15 + random() % 85);
        const bool tie = trial % 10 == 0, above = random() % 2 != 0;
        const mpz_class d = RandomInteger(random, 150) * 2 + 1;  // odd, so no hidden ties
        const mpz_class unitD = abs(d) * Pow2(static_cast<unsigned long>(distanceBits) + 1);
        // n / denominator = M + 1/2 +- 2^-(distanceBits + 1), or the tie itself.
        mpz_class n = (2 * m + 1) * unitD / 2;
        if (!tie) n += above ? abs(d) : mpz_class(-abs(d));
        const mpz_class denominator = abs(d) * Pow2(static_cast<unsigned long>(distanceBits) + 1);
        const mpq_class exact = TimesPowerOfTwo(mpq_class(n, denominator), exponent);

        long nScale = 0, dScale = 0;
        const DoubleWord approximation = Divide(Leading(n, nScale), Leading(denominator, dScale));
        long double quick = 0;
        const bool given = RoundToExtended(approximation, nScale - dScale + exponent, quick);
        if (given) {
            ++answered;
            EXPECT_EQ(quick, RoundRatio(n, denominator, exponent)) << trial;
            EXPECT_TRUE(IsNearest(quick, exact)) << trial;
        } else {
            ++refused;
        }
        if (tie || distanceBits >= 60) {
            EXPECT_FALSE(given) << "too close, yet answered: " << trial;
        }
        if (!tie && distanceBits <= 10) {
            EXPECT_TRUE(given) << "far, yet refused: " << trial;
        }

        // The root of the square of the same value: the same distance from the midpoint.
        const mpz_class square = n * n;
        const mpz_class squareDenominator = denominator * denominator;
        const DoubleWord rootApproximation =
            Divide(Leading(square, nScale), Leading(squareDenominator, dScale));
        long double root = 0;
        const bool rootGiven =
            RoundSqrtToExtended(rootApproximation, nScale - dScale + 2 * exponent, root);
        if (rootGiven) {
            EXPECT_EQ(root, RoundSqrtRatio(square, squareDenominator, 2 * exponent)) << trial;
            EXPECT_TRUE(IsNearest(root, exact * exact, true)) << trial;
        }
        if (tie || distanceBits >= 60) {
            EXPECT_FALSE(rootGiven) << trial;
        }
    }
    EXPECT_GT(answered, 1500);
    EXPECT_GT(refused, 1500);
}

TEST(DoubleWord, OperationsStayWithinTheirBound) {
    // Products, quotients, roots and 1 - a of random 106-bit values, against exact rationals:
    // each within the relative 2^-100 the rounding's guard counts on.
    std::mt19937_64 random(7);
    auto exactOf = [](const DoubleWord& w) -> mpq_class {
        return ExactRational(w.hi) + ExactRational(w.lo);
    };
    const mpq_class bound(1, Pow2(100));
    auto within = [&](const DoubleWord& got, const mpq_class& want) {
        const mpq_class error = abs(mpq_class((exactOf(got) - want) / want));
        return error <= bound;
    };
    for (int trial = 0; trial < 2000; ++trial) {
        long scale = 0;
        const DoubleWord a = Leading(abs(RandomInteger(random, 200)) + 1, scale);
        const DoubleWord b = Leading(abs(RandomInteger(random, 200)) + 1, scale);
        const mpq_class ea = exactOf(a), eb = exactOf(b);
        EXPECT_TRUE(within(Multiply(a, b), ea * eb)) << trial;
        EXPECT_TRUE(within(Divide(a, b), ea / eb)) << trial;
        EXPECT_TRUE(within(Times(a, 12345.0), ea * 12345)) << trial;
        const DoubleWord small = Scaled(a, -7);  // below 1/64: 1 - a stays above 1/64
        EXPECT_TRUE(within(OneMinus(small), 1 - exactOf(small))) << trial;
        const DoubleWord root = SquareRoot(a);
        const mpq_class square = exactOf(root) * exactOf(root);
        EXPECT_LE(abs(mpq_class((square - ea) / ea)), mpq_class(1, Pow2(99))) << trial;
    }
}

}  // namespace
}  // namespace vemtra
