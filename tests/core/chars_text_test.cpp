// SPDX-License-Identifier: GPL-3.0-or-later
// The fast std::to_chars text against the library itself: hand-picked values at every turn of
// the three forms (ties at the cut, carries, exponent changes, zeros and signs) and random
// values of every magnitude, in each form and precision the evidence texts use.
#include "core/chars_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace vemtra {
namespace {

// The library's text; none when it does not fit the 64 characters (huge values in fixed form).
std::optional<std::string> Library(long double value, std::chars_format format, int precision) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, format, precision);
    if (error != std::errc()) return std::nullopt;
    return std::string(text, end);
}

struct Form {
    std::chars_format format;
    int precision;
};
constexpr Form kForms[] = {
    {std::chars_format::general, 10},   {std::chars_format::general, 4},
    {std::chars_format::general, 6},    {std::chars_format::general, 1},
    {std::chars_format::general, 0},    {std::chars_format::scientific, 6},
    {std::chars_format::scientific, 3}, {std::chars_format::scientific, 20},
    {std::chars_format::scientific, 0}, {std::chars_format::fixed, 3},
    {std::chars_format::fixed, 6},      {std::chars_format::fixed, 0},
};

void ExpectSameText(long double value) {
    for (const Form& form : kForms) {
        const std::optional<std::string> expected = Library(value, form.format, form.precision);
        if (!expected) continue;
        ASSERT_EQ(ToCharsText(value, form.format, form.precision), *expected)
            << "format " << static_cast<int>(form.format) << " precision " << form.precision
            << " value " << *Library(value, std::chars_format::scientific, 25);
    }
}

// Every form at every precision up to 20: the fast route covers up to 19 significant digits or
// decimals, so the edges where it hands over to the library are crossed too.
constexpr std::chars_format kFormats[] = {std::chars_format::general, std::chars_format::scientific,
                                          std::chars_format::fixed};
constexpr int kMaxPrecision = 20;

void ExpectSameTextAtEveryPrecision(long double value) {
    for (const std::chars_format format : kFormats)
        for (int precision = 0; precision <= kMaxPrecision; ++precision) {
            const std::optional<std::string> expected = Library(value, format, precision);
            if (!expected) continue;
            ASSERT_EQ(ToCharsText(value, format, precision), *expected)
                << "format " << static_cast<int>(format) << " precision " << precision << " value "
                << *Library(value, std::chars_format::scientific, 25);
        }
}

// value and the values just below and above it.
void ExpectSameTextAround(long double value) {
    const long double inf = std::numeric_limits<long double>::infinity();
    ExpectSameTextAtEveryPrecision(value);
    ExpectSameTextAtEveryPrecision(std::nextafter(value, -inf));
    ExpectSameTextAtEveryPrecision(std::nextafter(value, inf));
}

long double FromBits(std::uint64_t significand, std::uint16_t signAndExponent) {
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &significand, 8);
    std::memcpy(raw + 8, &signAndExponent, 2);
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

TEST(ToCharsText, WorkedExamples) {
    EXPECT_EQ(ToCharsText(1234.5678L, std::chars_format::general, 6), "1234.57");
    EXPECT_EQ(ToCharsText(0.000012345L, std::chars_format::general, 10), "1.2345e-05");
    EXPECT_EQ(ToCharsText(-0.0123456789L, std::chars_format::fixed, 3), "-0.012");
    EXPECT_EQ(ToCharsText(-0.0001L, std::chars_format::fixed, 3), "-0.000");
    EXPECT_EQ(ToCharsText(6.02e23L, std::chars_format::scientific, 6), "6.020000e+23");
}

TEST(ToCharsText, EdgesOfEveryForm) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double edges[] = {
        0.0L,
        -0.0L,
        1.0L,
        -1.0L,
        0.5L,
        0.25L,
        0.125L,
        2.5L,
        0.0005L,
        0.0015L,
        0.00049L,
        0.0009999L,
        9.9995L,
        9.99949L,
        99999.5L,
        999999.5L,
        9999999999.5L,
        1e10L,
        1e-4L,
        9.99999e-5L,
        0.0001L,
        123456789012345678.0L,
        1e18L,
        1e19L,
        1e300L,
        1e-300L,
        1e4000L,
        1e-4000L,
        0.1L,
        0.7L,
        1.0L / 3.0L,
        2.0L / 3.0L,
        1e-5L,
        32768.0L,
        65535.5L,
        std::ldexp(1.0L, 63),
        std::ldexp(1.0L, 64),
        std::ldexp(1.0L, -64),
        std::numeric_limits<long double>::max(),
        std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::denorm_min(),
        inf,
        -inf,
        std::numeric_limits<long double>::quiet_NaN(),
    };
    for (const long double value : edges) {
        ExpectSameText(value);
        ExpectSameText(-value);
    }
    // Exact ties at every cut: k + 0.5 and k + 0.0005 for small k.
    for (int k = 0; k < 40; ++k) {
        ExpectSameText(k + 0.5L);
        ExpectSameText(std::ldexp(static_cast<long double>(2 * k + 1), -11));
    }
}

TEST(ToCharsText, RandomValuesOfEveryMagnitude) {
    std::mt19937_64 rng(20260601);
    std::uniform_int_distribution<int> exponent(-80, 80);
    for (int i = 0; i < 60000; ++i) {
        const std::uint64_t significand = rng() | (std::uint64_t{1} << 63);
        const long double value =
            std::ldexp(static_cast<long double>(significand), exponent(rng) - 63);
        ExpectSameText(i % 2 == 0 ? value : -value);
    }
    // Values of few decimal digits, as readings and differences are: ties are frequent there.
    std::uniform_int_distribution<long> digits(0, 99999999);
    for (int i = 0; i < 20000; ++i) {
        const long double value = static_cast<long double>(digits(rng)) /
                                  std::pow(10.0L, static_cast<long double>(i % 12));
        ExpectSameText(value);
    }
}

// Values whose decimal digits end in 5 right after a cut, at every cut from the first digit to
// the 20th, and their neighbours: the exact value then lies a hair to one side of the half (or
// on it), which a rounding from fewer exact digits gets wrong.
TEST(ToCharsText, EveryPrecisionNearDecimalTies) {
    std::mt19937_64 rng(515);
    for (int digits = 1; digits <= 20; ++digits) {
        for (int i = 0; i < 12; ++i) {
            // d.ddd...d5 x 10^k with `digits` digits before the 5.
            std::uniform_int_distribution<std::uint64_t> lead(1, 9);
            std::string text = std::to_string(lead(rng));
            for (int j = 1; j < digits; ++j) text += static_cast<char>('0' + rng() % 10);
            text += "5e" + std::to_string(static_cast<int>(rng() % 41) - 20 - digits);
            long double value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            ExpectSameTextAround(i % 2 == 0 ? value : -value);
        }
    }
    // Exact binary ties: odd multiples of 2^-j end in 5 at the j-th decimal.
    for (int j = 1; j <= 24; ++j)
        for (int i = 0; i < 8; ++i)
            ExpectSameTextAround(
                std::ldexp(static_cast<long double>(2 * (rng() % 100000) + 1), -j));
    // 19- and 20-digit integers ending in 5 (the integer's last digit is a tie), and k + 0.5.
    for (int i = 0; i < 40; ++i) {
        ExpectSameTextAround(static_cast<long double>((rng() % 1000000000000000000ULL) * 10 + 5));
        ExpectSameTextAround(static_cast<long double>(i) + 0.5L);
    }
}

TEST(ToCharsText, EveryPrecisionAtCarriesAndPowers) {
    // 9.99...95 and the like round up into one more integer digit, or a new exponent.
    std::string nines = "9";
    for (int count = 1; count <= 21; ++count, nines += '9') {
        for (const int exponent : {-30, -7, -5, -4, -3, -1, 0, 1, 5, 9, 17, 18, 19, 25}) {
            for (const char* end : {"", "5", "49", "51"}) {
                const std::string text = "0." + nines + end + "e" + std::to_string(exponent);
                long double value = 0;
                std::from_chars(text.data(), text.data() + text.size(), value);
                ExpectSameTextAtEveryPrecision(value);
                ExpectSameTextAtEveryPrecision(-value);
            }
        }
    }
    // Powers of ten and of two, across the fast range and beyond it.
    for (int k = -45; k <= 45; ++k) {
        const std::string text = "1e" + std::to_string(k);
        long double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        ExpectSameTextAround(value);
    }
    for (int k = -140; k <= 140; ++k) ExpectSameTextAround(std::ldexp(1.0L, k));
    for (const long double value :
         {0.0L, -0.0L, std::numeric_limits<long double>::max(),
          std::numeric_limits<long double>::min(), std::numeric_limits<long double>::denorm_min(),
          std::ldexp(1.0L, 64) - 1, std::ldexp(1.0L, 128), std::ldexp(1.0L, -125)}) {
        ExpectSameTextAround(value);
        ExpectSameTextAround(-value);
    }
}

// Any bit pattern of a normal, denormal or zero value, each in one form and precision: the
// library's exact conversion is too slow to take every form of this many values.
TEST(ToCharsText, RandomBitPatternsInRandomForms) {
    std::mt19937_64 rng(0x5eed);
    std::uniform_int_distribution<int> form(0, 2);
    std::uniform_int_distribution<int> precision(0, kMaxPrecision);
    std::uniform_int_distribution<int> nearOne(16383 - 140, 16383 + 140);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t significand = rng();
        // Mostly the magnitudes of everyday numbers, a few of the whole range (where the
        // library is slow).
        int exponent = i % 128 == 0 ? static_cast<int>(rng() % 0x7FFF) : nearOne(rng);
        if (i % 64 == 1) exponent = 0;  // denormals
        if (exponent != 0) significand |= std::uint64_t{1} << 63;
        if (exponent == 0) significand &= ~(std::uint64_t{1} << 63);
        const auto signAndExponent = static_cast<std::uint16_t>(exponent | (i % 2) << 15);
        const long double value = FromBits(significand, signAndExponent);
        const std::chars_format format = kFormats[form(rng)];
        const int places = precision(rng);
        const std::optional<std::string> expected = Library(value, format, places);
        if (!expected) continue;
        ASSERT_EQ(ToCharsText(value, format, places), *expected)
            << "format " << static_cast<int>(format) << " precision " << places << " value "
            << *Library(value, std::chars_format::scientific, 25);
    }
}

// Written into a buffer of every size from none to ample: the library's text where it fits,
// null where the library reports no room.
TEST(ToCharsText, IntoBuffersOfEverySize) {
    const long double values[] = {
        0.0L,           -0.0L,       1234.5678L,
        -0.0123456789L, 6.02e23L,    1e300L,
        -1e-300L,       0x1p63L + 1, std::numeric_limits<long double>::infinity()};
    for (const long double value : values)
        for (const Form& form : kForms) {
            char expected[5000];
            const auto library = std::to_chars(expected, expected + sizeof expected, value,
                                               form.format, form.precision);
            ASSERT_EQ(library.ec, std::errc());
            const auto length = static_cast<std::size_t>(library.ptr - expected);
            for (std::size_t room = 0; room <= length + 100; ++room) {
                std::string buffer(room, '#');
                char* end = WriteToCharsText(buffer.data(), buffer.data() + room, value,
                                             form.format, form.precision);
                if (room < length) {
                    EXPECT_EQ(end, nullptr) << room;
                } else {
                    ASSERT_NE(end, nullptr) << room;
                    EXPECT_EQ(std::string(buffer.data(), end), std::string(expected, length));
                }
            }
        }
}

// Whole numbers take a route of their own in the general form: up to ten thousand, random ones of
// every length to beyond 2^64, and each with its neighbours (no longer whole), at every precision.
TEST(ToCharsText, WholeNumbersAtEveryPrecision) {
    for (int k = 0; k <= 10000; ++k) {
        ExpectSameTextAtEveryPrecision(k);
        ExpectSameTextAtEveryPrecision(-k);
    }
    ExpectSameTextAtEveryPrecision(-0.0L);
    std::mt19937_64 rng(64);
    for (int i = 0; i < 3000; ++i) {
        const long double whole =
            std::ldexp(static_cast<long double>(rng()), -static_cast<int>(rng() % 64));
        ExpectSameTextAround(std::trunc(whole));
    }
    for (int k = 0; k <= 66; ++k) ExpectSameTextAround(std::ldexp(1.0L, k));
    for (int k = 1; k <= 20; ++k) ExpectSameTextAround(std::pow(10.0L, k));
}

}  // namespace
}  // namespace vemtra
