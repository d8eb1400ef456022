// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_reader.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/platform_error.h"

namespace vemtra {
namespace {

using Limits = std::numeric_limits<long double>;

// Correctly rounded, locale-independent reading to compare with.
long double Reference(const std::string& text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtold_l(text.c_str(), nullptr, c);
}

// The token for a failure message, with characters outside printable ASCII as \uXXXX.
std::string Describe(TextView text) {
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
            out += code;
        }
    }
    return "\"" + out + "\"";
}

// Equal values and equal signs, so that -0 and 0 differ.
bool Same(long double a, long double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

struct Accepted {
    const char16_t* token;
    long double expected;
};

TEST(NumberReader, ReadsTheNearestExtendedValue) {
    const Accepted cases[] = {
        {u"100", 100.0L},
        {u"20.5", 20.5L},
        {u"-1.5e3", -1500.0L},
        {u"+2", 2.0L},
        {u"1.5E+03", 1500.0L},
        {u"007", 7.0L},
        {u"1e-0", 1.0L},
        {u"0.1", 0.1L},
        {u"-.5", -0.5L},
        {u".", 0.0L},
        {u"-.", -0.0L},
        {u"5.", 5.0L},
        {u"e5", 0.0L},
        {u"-0", -0.0L},
        {u"+0.000", 0.0L},
        {u"  42", 42.0L},  // leading blanks are skipped
        {u"1e-27", 1e-27L},
        {u"0.000000000000000000000000001", 1e-27L},
        {u"1E27", 1e27L},
        {u"9.87654321098765432e27", 9.87654321098765432e27L},
        {u"123456789012345678.9", 123456789012345678.9L},
        {u"1234567890123456789e-27", 1234567890123456789e-27L},
        {u"9999999999999999999", 9999999999999999999.0L},
        {u"0.3", 0.3L},
        {u"2.2250738585072014e-27", 2.2250738585072014e-27L},
        {u"-77777777777777777.77e-10", -77777777777777777.77e-10L},
        // Twenty digits whose last one is a zero still fit after moving it into the scale.
        {u"12345678901234567890", 12345678901234567890.0L},
        {u"0000000000000000000000012.5", 12.5L},
        {u"1.18973149535723176502e4932", Limits::max()},
        {u"-1.18973149535723176502e4932", -Limits::max()},
        {u"3.36210314311209350626e-4932", Limits::min()},
        {u"3.64519953188247460253e-4951", Limits::denorm_min()},
        {u"2e-4951", Limits::denorm_min()},
        {u"-1e-4952", -0.0L},
        {u"1e-999999999999999999999", 0.0L},
        {u"0e999999999999999999999", 0.0L},
        {u"-0.0e99999", -0.0L},
    };
    for (const auto& c : cases) {
        long double value = 99.0L;
        ASSERT_TRUE(ReadNumber(c.token, value)) << Describe(c.token);
        EXPECT_TRUE(Same(value, c.expected)) << Describe(c.token) << " read as " << value;
    }
}

TEST(NumberReader, OneRoundingWhereAnInexactPowerWouldMissIt) {
    struct Case {
        const char* token;
        unsigned long long digits;  // the token is digits × 10^-power
        int power;
    };
    const Case cases[] = {
        {"0.003", 3, 3},
        {"0.9", 9, 1},
        {"7e-23", 7, 23},
        {"123456789012.3456789", 1234567890123456789ULL, 7},
        {"9876543210987654.321", 9876543210987654321ULL, 3},
        {"1234567890123456789e-23", 1234567890123456789ULL, 23},
    };
    for (const auto& c : cases) {
        const std::string text = c.token;
        const long double nearest = Reference(text);
        // The case only proves something if multiplying by the rounded 10^-power misses.
        const long double inexactPower = Reference("1e-" + std::to_string(c.power));
        ASSERT_FALSE(Same(static_cast<long double>(c.digits) * inexactPower, nearest)) << text;
        long double value = 0.0L;
        ASSERT_TRUE(ReadNumber(std::u16string(text.begin(), text.end()), value)) << text;
        EXPECT_TRUE(Same(value, nearest)) << text;
    }
}

TEST(NumberReader, BeyondExactLimitsRoundsCorrectly) {
    const char* tokens[] = {
        "12345678901234567890123",
        "18446744073709551615",
        "9999999999999999999.5",
        "0.12345678901234567890123456789",
        "3.14159265358979323846264338327950288419716939937510",
        "1e28",
        "1e-28",
        "-4.9406564584124654e-324",
        "1.7976931348623157e308",
        "123456789012345678901234567890e-30",
        "1e-4940",
        "-2.5e-4945",
        "6.7e4931",
    };
    for (const char* token : tokens) {
        const std::string text = token;
        long double value = 0.0L;
        ASSERT_TRUE(ReadNumber(std::u16string(text.begin(), text.end()), value)) << text;
        EXPECT_TRUE(Same(value, Reference(text))) << text << " read as " << value;
    }
    long double tiny = 0.0L;
    ASSERT_TRUE(ReadNumber(u"1e-4940", tiny));
    EXPECT_EQ(std::fpclassify(tiny), FP_SUBNORMAL);
}

TEST(NumberReader, RandomTokensMatchCorrectRounding) {
    std::mt19937_64 random(20240611);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int failures = 0;
    for (int n = 0; n < 40000 && failures < 10; ++n) {
        std::string token;
        if (below(3) == 0) token += below(2) ? "-" : "+";
        const int digitCount = 1 + (below(4) ? below(19) : below(30));
        const int point = below(digitCount + 2);  // digitCount + 1: no point
        for (int d = 0; d < digitCount; ++d) {
            if (d == point) token += '.';
            token += static_cast<char>('0' + below(10));
        }
        if (point == digitCount) token += '.';
        if (below(4)) {
            const int exponent = below(2) ? below(61) - 30 : below(9800) - 4900;
            token += below(2) ? 'e' : 'E';
            token += std::to_string(exponent);
        }
        long double value = 0.0L;
        const bool read = ReadNumber(std::u16string(token.begin(), token.end()), value);
        const long double expected = Reference(token);
        if (!read || !Same(value, expected)) {
            ADD_FAILURE() << token << " read as " << value << ", nearest is " << expected;
            ++failures;
        }
    }
}

TEST(NumberReader, RejectsAnythingOutsideTheSyntax) {
    const char16_t* tokens[] = {
        u"",      u"+",         u"-",     u" ",      u"1e",     u"1e+",     u"e",      u".e",
        u"1.5.2", u"--1",       u"+-1",   u"0x1F",   u"0x1p3",  u"20,5",    u"nan",    u"NaN",
        u"inf",   u"-Infinity", u"1 ",    u"1\t",    u"\t1",    u"1e5.0",   u"1e--5",  u"1d5",
        u"1f",    u"1E5E5",     u"1_000", u"\u0661", u"\uFF15", u"1\u00A0", u"\u00B2", u"5\u00E9",
    };
    for (const char16_t* token : tokens) {
        long double value = 0.0L;
        EXPECT_FALSE(ReadNumber(token, value)) << Describe(token);
    }
}

TEST(NumberReader, MagnitudeAboveTheRangeIsFloatingPointOverflow) {
    const char16_t* tokens[] = {
        u"1.2e4932",
        u"-1e4933",
        u"1e999999999999999999999999",
        u"0.0000000002e4942",
        u"123456789012345678901234567890e99999",
    };
    for (const char16_t* token : tokens) {
        long double value = 0.0L;
        try {
            ReadNumber(token, value);
            ADD_FAILURE() << Describe(token) << " read as " << value;
        } catch (const PlatformError& error) {
            EXPECT_STREQ(error.what(), kFloatingPointOverflow) << Describe(token);
        }
    }
}

TEST(NumberReader, LeavesNoFloatingPointFlagForTheCaller) {
    std::feclearexcept(FE_ALL_EXCEPT);
    long double value = 0.0L;
    ASSERT_TRUE(ReadNumber(u"1e-4950", value));
    EXPECT_THROW(ReadNumber(u"1e5000", value), PlatformError);
    EXPECT_THROW(ReadNumber(u"1.1897314953572317651e4932", value), PlatformError);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0);
}

TEST(NumberReader, IgnoresTheProcessLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* found = nullptr;
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name) && std::string(std::localeconv()->decimal_point) == ",") {
            found = name;
            break;
        }
    }
    if (!found) {
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed (e.g. de_DE.UTF-8)";
    }
    long double exact = 0.0L;
    long double rounded = 0.0L;
    long double tiny = 0.0L;
    const bool readExact = ReadNumber(u"20.5", exact);
    const bool readRounded = ReadNumber(u"3.14159265358979323846264338327950288", rounded);
    const bool readTiny = ReadNumber(u"2.5e-4945", tiny);
    long double comma = 0.0L;
    const bool readComma = ReadNumber(u"20,5", comma);
    std::setlocale(LC_ALL, previous.c_str());

    ASSERT_TRUE(readExact && readRounded && readTiny) << found;
    EXPECT_EQ(exact, 20.5L);
    EXPECT_EQ(rounded, Reference("3.14159265358979323846264338327950288"));
    EXPECT_EQ(tiny, Reference("2.5e-4945"));
    EXPECT_FALSE(readComma);
}

}  // namespace
}  // namespace vemtra
