// SPDX-License-Identifier: GPL-3.0-or-later
// The number texts beside the report, against the C library's printf in the "C" locale (an
// independent implementation) and against strtold for the round-trip form.
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace vemtra {
namespace {

std::string Printf(const char* format, int precision, long double value) {
    char text[5200];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

// Every 80-bit value: normal, denormal, tiny and huge exponents, both signs.
long double RandomValue(std::mt19937_64& random) {
    struct {
        std::uint64_t significand;
        std::uint16_t signExponent;
    } bits{random() | (1ull << 63), static_cast<std::uint16_t>(random() % 0x7FFF)};
    if (bits.signExponent % 7 == 0) bits.signExponent &= 0x8000;  // some denormals
    if (bits.signExponent == 0 || bits.signExponent == 0x8000) bits.significand &= ~(1ull << 63);
    long double value;
    std::memcpy(&value, &bits, 10);
    return value;
}

// The header's examples, as written there.
TEST(NumberFormatTest, Examples) {
    EXPECT_EQ(SignificantText(0.1L, 10), "0.1");
    EXPECT_EQ(SignificantText(1234567.891L, 4), "1.235e+06");
    EXPECT_EQ(SignificantText(-0.000012345L, 3), "-1.23e-05");
    EXPECT_EQ(SignificantText(2.0L, 6), "2");
    EXPECT_EQ(ScientificText(0.00123456789L, 6), "1.234568e-03");
    EXPECT_EQ(ScientificText(-1e300L, 3), "-1.000e+300");
    EXPECT_EQ(DecimalsText(-0.5L, 3), "-0.500");
    EXPECT_EQ(DecimalsText(0.98765432L, 6), "0.987654");
    EXPECT_EQ(Exponent21(1.5L), "1.50000000000000000000e+00");
    EXPECT_EQ(Exponent21(1.0L - 0x1p-63L), "9.99999999999999999892e-01");
    EXPECT_EQ(Exponent21(-0.0L), "-0.00000000000000000000e+00");
    EXPECT_EQ(RoundTripText(0.1L), "0.1");
    EXPECT_EQ(RoundTripText(1.0L - 0x1p-64L), "0.99999999999999999995");
    EXPECT_EQ(RoundTripText(0.1), "0.1");
    EXPECT_EQ(RoundTripText(1e300L), "1e+300");
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(SignificantText(inf, 6), "inf");
    EXPECT_EQ(ScientificText(-inf, 6), "-inf");
    EXPECT_EQ(DecimalsText(std::numeric_limits<long double>::quiet_NaN(), 2), "nan");
}

TEST(NumberFormatTest, AgreesWithPrintfOnRandomValues) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    std::mt19937_64 random(20240314);
    for (int i = 0; i < 20000; ++i) {
        const long double value = RandomValue(random);
        const int digits = 1 + i % 20;
        ASSERT_EQ(Exponent21(value), Printf("%.*Le", 20, value)) << i;
        ASSERT_EQ(SignificantText(value, digits), Printf("%.*Lg", digits, value)) << i;
        ASSERT_EQ(ScientificText(value, digits), Printf("%.*Le", digits, value)) << i;
    }
    // The plain form also of the widest values the type holds.
    for (const long double value :
         {std::numeric_limits<long double>::max(), -1e4000L, 1e-4000L, 123456.789L, -0.0005L}) {
        for (const int decimals : {0, 3, 6})
            EXPECT_EQ(DecimalsText(value, decimals), Printf("%.*Lf", decimals, value));
    }
}

TEST(NumberFormatTest, RoundTripTextReadsBackExactly) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const long double value = RandomValue(random);
        const std::string text = RoundTripText(value);
        const long double back = std::strtold(text.c_str(), nullptr);
        ASSERT_EQ(back, value) << text;
        ASSERT_EQ(std::signbit(back), std::signbit(value)) << text;
        const double nearest = static_cast<double>(value);
        if (std::isfinite(nearest)) {
            ASSERT_EQ(std::strtod(RoundTripText(nearest).c_str(), nullptr), nearest);
        }
    }
}

}  // namespace
}  // namespace vemtra
