// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own pieces, in process: argument parsing and the coefficient text.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "cli/coefficient_text.h"
#include "cli/options.h"

namespace vemtra::cli {
namespace {

TEST(ParseArgumentsTest, Options) {
    const auto parsed = ParseArguments(
        {"--me-offset", "--order", "4", "--output=out.TXT", "--coefficients", "--", "-x.CID"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.order, 4);
    EXPECT_TRUE(parsed.options.meOffset);
    EXPECT_TRUE(parsed.options.coefficients);
    EXPECT_EQ(parsed.options.output, "out.TXT");
    EXPECT_EQ(parsed.options.inputs, std::vector<std::string>{"-x.CID"});

    const auto defaults = ParseArguments({"-"});
    EXPECT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.options.order, 2);
    EXPECT_FALSE(defaults.options.meOffset);
    EXPECT_FALSE(defaults.options.output);
    EXPECT_EQ(defaults.options.inputs, std::vector<std::string>{"-"});
}

TEST(ParseArgumentsTest, Errors) {
    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{}, "no input file"},
        {{"--order", "0", "a"}, "--order takes 1 to 5, not \"0\""},
        {{"--order", "2x", "a"}, "--order takes 1 to 5, not \"2x\""},
        {{"a", "--order"}, "--order needs a value"},
        {{"--output=", "a"}, "--output needs a file name"},
        {{"--coefficients=yes", "a"}, "--coefficients takes no value"},
        {{"-v", "a"}, "unknown option -v"},
        {{"a", "b"}, "more than one input file needs --output-dir"},
        {{"--evaluate", "a"}, "--evaluate takes a reading, not \"a\""},
        {{"--evaluate", "1,5", "a"}, "--evaluate takes a reading, not \"1,5\""},
        {{"--evaluate", "1", "2"}, "no input file"},
        {{"--evaluate", "1", "1e99999", "a"},
         "--evaluate: the reading \"1e99999\" gives Floating point overflow"},
        {{"--extrapolate", "a"}, "--extrapolate goes with --evaluate"},
        {{"--coverage", "k2", "a"}, "--coverage goes with --evaluate"},
        {{"--evaluate", "1", "--coverage", "t90", "a"}, "--coverage takes k2 or t95, not \"t90\""},
        {{"--exact", "a"}, "--exact goes with --coefficients"},
        {{"--selftest", "a"}, "--selftest takes no input file"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseArguments(c.args).error, c.error);
    EXPECT_TRUE(ParseArguments({"--bogus", "--help"}).options.help);
    EXPECT_EQ(ParseArguments({"--bogus", "--help"}).error, "");
    EXPECT_TRUE(ParseArguments({"--version"}).options.version);
    EXPECT_EQ(ParseArguments({"--version"}).error, "");
    EXPECT_EQ(ParseArguments({"--version=1", "a"}).error, "--version takes no value");
}

// --evaluate takes every following number; the first argument that is not one ends the list.
TEST(ParseArgumentsTest, Readings) {
    const auto parsed = ParseArguments(
        {"--evaluate", "1", "-2.5", "3E2", "data.CID", "--evaluate=7", "--coverage", "t95"});
    ASSERT_EQ(parsed.error, "");
    std::vector<std::string> texts;
    std::vector<long double> values;
    for (const Reading& reading : parsed.options.readings) {
        texts.push_back(reading.text);
        values.push_back(reading.value);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "-2.5", "3E2", "7"}));
    EXPECT_EQ(values, (std::vector<long double>{1, -2.5L, 300, 7}));
    EXPECT_EQ(parsed.options.inputs, std::vector<std::string>{"data.CID"});
    EXPECT_EQ(parsed.options.coverage, Coverage::StudentT95);

    // A number-named input after -- stays the input.
    const auto named = ParseArguments({"--evaluate", "5", "--", "6"});
    EXPECT_EQ(named.error, "");
    EXPECT_EQ(named.options.inputs, std::vector<std::string>{"6"});
    EXPECT_TRUE(ParseArguments({"--selftest"}).options.selfTest);
    EXPECT_EQ(ParseArguments({"--selftest"}).error, "");
}

TEST(CoefficientTextTest, Examples) {
    EXPECT_EQ(CoefficientText(1), "1.00000000000000000000e+00");
    EXPECT_EQ(CoefficientText(-0.0L), "-0.00000000000000000000e+00");
    EXPECT_EQ(CoefficientText(1.0L - 0x1p-63L), "9.99999999999999999892e-01");
}

// The C library's %.20Le (in the "C" locale of this test) as the oracle, over the whole
// range of 80-bit values: normal, denormal, tiny and huge exponents.
TEST(CoefficientTextTest, AgreesWithPrintfOnRandomValues) {
    std::mt19937_64 random(20240314);
    for (int i = 0; i < 20000; ++i) {
        struct {
            std::uint64_t significand;
            std::uint16_t signExponent;
        } bits{random() | (1ull << 63), static_cast<std::uint16_t>(random() % 0x7FFF)};
        if (bits.signExponent % 7 == 0) bits.signExponent &= 0x8000;  // some denormals
        if (bits.signExponent == 0 || bits.signExponent == 0x8000)
            bits.significand &= ~(1ull << 63);
        long double value;
        std::memcpy(&value, &bits, 10);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.20Le", value);
        ASSERT_EQ(CoefficientText(value), expected) << i;
    }
}

}  // namespace
}  // namespace vemtra::cli
