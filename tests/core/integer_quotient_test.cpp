// SPDX-License-Identifier: GPL-3.0-or-later
// The 80-bit rounding of n / d from leading bits and a 128-bit reciprocal, against the exact
// rounding of the rational (core/exact_rounding.h) and values worked by hand: wherever it
// answers, the same bits; exact ties and values next to them are left to the exact route.
#include "core/integer_quotient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/exact_rounding.h"

namespace vemtra {
namespace {

// The quick answer for n / d * 2^exponent, or none.
std::optional<long double> Quick(const mpz_class& n, const mpz_class& d, long exponent) {
    FixedInteger value(WordsFor(static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) + 1));
    value.Assign(n);
    Uint128 leading = 0;
    const long bits = value.LeadingBits(leading);
    long double result = 0;
    if (!RoundQuotientToExtended(leading, bits, ReciprocalOf(d), exponent, result, n < 0))
        return std::nullopt;
    return result;
}

bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;
}

TEST(IntegerQuotient, WorkedByHand) {
    EXPECT_EQ(Quick(1, 1, 0), 1.0L);
    EXPECT_EQ(Quick(-6, 4, 0), -1.5L);
    EXPECT_EQ(Quick(1, 3, 0), 1.0L / 3);  // the x87 division rounds correctly too
    EXPECT_EQ(Quick(2, 3, -5), 2.0L / 3 / 32);
    EXPECT_EQ(Quick(mpz_class(1) << 200, mpz_class(1) << 100, -100), 1.0L);
    // (2^64 + 1) / 1 and 3 (2^64 + 1) / 3 lie exactly halfway between two 80-bit values.
    const mpz_class tie = (mpz_class(1) << 64) + 1;
    EXPECT_EQ(Quick(tie, 1, 0), std::nullopt);
    EXPECT_EQ(Quick(3 * tie, 3, 0), std::nullopt);
    // Beyond the normal range: the exact route decides.
    EXPECT_EQ(Quick(1, 1, 20000), std::nullopt);
    EXPECT_EQ(Quick(1, 1, -20000), std::nullopt);
}

TEST(IntegerQuotient, AgreesWithTheExactRoundingOnRandomIntegers) {
    std::mt19937_64 rng(128);
    gmp_randclass random(gmp_randinit_default);
    random.seed(128);
    int refused = 0, trials = 0;
    for (int i = 0; i < 200000; ++i) {
        const auto nBits = static_cast<unsigned long>(1 + rng() % 400);
        const auto dBits = static_cast<unsigned long>(1 + rng() % 400);
        mpz_class n = random.get_z_bits(nBits), d = random.get_z_bits(dBits);
        if (n == 0 || d == 0) continue;
        if (i % 5 == 0) d = mpz_class(1) << static_cast<mp_bitcnt_t>(rng() % 200);  // powers of two
        if (i % 7 == 0) n = -n;
        const long exponent = static_cast<long>(rng() % 200) - 100;
        ++trials;
        const std::optional<long double> quick = Quick(n, d, exponent);
        if (!quick) {
            ++refused;
            continue;
        }
        ASSERT_TRUE(SameBits(*quick, RoundRatio(n, d, exponent)))
            << n.get_str(16) << " / " << d.get_str(16) << " * 2^" << exponent;
    }
    // Refusals only at or next to a midpoint: exact ties of the short quotients by powers of two,
    // hardly ever anything else.
    EXPECT_LT(refused, trials / 1000);
}

}  // namespace
}  // namespace vemtra
