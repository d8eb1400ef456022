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
    };
    for (const auto& c : cases) EXPECT_EQ(ParseArguments(c.args).error, c.error);
    EXPECT_TRUE(ParseArguments({"--bogus", "--help"}).options.help);
    EXPECT_EQ(ParseArguments({"--bogus", "--help"}).error, "");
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
