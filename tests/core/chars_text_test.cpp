// SPDX-License-Identifier: GPL-3.0-or-later
// The fast std::to_chars text against the library itself: hand-picked values at every turn of
// the three forms (ties at the cut, carries, exponent changes, zeros and signs) and random
// values of every magnitude, in each form and precision the evidence texts use.
#include "core/chars_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

}  // namespace
}  // namespace vemtra
