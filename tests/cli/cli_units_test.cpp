// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own pieces, in process: argument parsing.
#include <gtest/gtest.h>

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
        {{"--evaluate", "a"}, "--evaluate: not a number: <a>"},
        {{"--evaluate", "1,5", "a"}, "--evaluate: not a number: <1,5>"},
        {{"--evaluate", "", "a"}, "--evaluate: no reading"},
        {{"--evaluate", "1", "2"}, "no input file"},
        {{"--evaluate", "1", "1e99999", "a"}, "--evaluate: out of range: <1e99999>"},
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

}  // namespace
}  // namespace vemtra::cli
