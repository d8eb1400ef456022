// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own pieces, in process: argument parsing.
#include <gtest/gtest.h>

#include "cli/options.h"
#include "core/uncertainty_file.h"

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

// The uncertainty options: each value read as the data lines write numbers, and the
// combinations that mean nothing refused in words that say what is missing.
TEST(ParseArgumentsTest, Uncertainties) {
    const auto parsed =
        ParseArguments({"--u-ref", "0.5", "--u-ref-rel=1e-3", "--u-raw", "2", "--u-ref-common",
                        "0.01", "--u-reading", "3", "--evaluate", "1", "--inverse", "4.5", "-7",
                        "data.CID", "--raw-unit", "mV",
                        "--ref-unit=\xC2\xB0"
                        "C"});
    ASSERT_EQ(parsed.error, "");
    const UncertaintyOptions& u = parsed.options.uncertainty;
    EXPECT_EQ(u.ref, 0.5L);
    EXPECT_EQ(u.refRelative, 1e-3L);
    EXPECT_EQ(u.raw, 2);
    EXPECT_EQ(u.common, 0.01L);
    EXPECT_EQ(u.reading, 3);
    ASSERT_EQ(parsed.options.inverse.size(), 2u);
    EXPECT_EQ(parsed.options.inverse[1].text, "-7");
    EXPECT_EQ(parsed.options.inverse[1].value, -7);
    EXPECT_EQ(parsed.options.inputs, std::vector<std::string>{"data.CID"});
    EXPECT_EQ(parsed.options.rawUnit, "mV");
    EXPECT_EQ(parsed.options.refUnit,
              "\xC2\xB0"
              "C");

    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--u-ref", "0", "--evidence", "a"},
         "--u-ref takes a standard uncertainty above 0, not \"0\""},
        {{"--u-ref", "-0.5", "--evidence", "a"},
         "--u-ref takes a standard uncertainty above 0, not \"-0.5\""},
        {{"--u-ref-rel", "inf", "--evidence", "a"},
         "--u-ref-rel takes a standard uncertainty above 0, not \"inf\""},
        {{"--u-reading", "0,5", "--evaluate", "1", "a"},
         "--u-reading takes a standard uncertainty above 0, not \"0,5\""},
        {{"--u-ref-common", "1e99999", "--evaluate", "1", "a"},
         "--u-ref-common takes a standard uncertainty above 0, not \"1e99999\""},
        {{"a", "--u-raw"}, "--u-raw needs a value"},
        {{"--u-raw", "0.1", "--evidence", "a"},
         "--u-raw needs the uncertainty of the reference values too: --u-ref, --u-ref-rel or "
         "--uncertainties"},
        {{"--u-reading", "0.1", "--evidence", "--u-ref", "1", "a"},
         "--u-reading goes with --evaluate, --evaluate-file or --inverse"},
        {{"--u-ref-common", "0.1", "--evidence", "a"},
         "--u-ref-common goes with --evaluate, --evaluate-file, --inverse or an uncertainty of "
         "the reference values"},
        {{"--u-ref", "0.1", "a"},
         "an uncertainty of the reference values shows in --evidence, --compare-orders, "
         "--evaluate, --evaluate-file, --inverse, --format or --output-dir: give one of them"},
        {{"--uncertainties", "u.txt", "--u-ref", "1", "--evidence", "a"},
         "--uncertainties and --u-ref or --u-ref-rel exclude each other: give u(y) per point or "
         "for all points"},
        {{"--uncertainties=", "--evidence", "a"},
         "--uncertainties needs a file name or a suffix such as .U"},
        {{"--uncertainties", ".U", "--evidence", "-"},
         "--uncertainties .U names a file beside the input: not with -"},
        {{"--uncertainties", "-", "--evidence", "-"},
         "standard input cannot hold both the uncertainties and the input or readings"},
        {{"--uncertainties", "u.txt", "--output-dir", "out", "a"},
         "--uncertainties with --output-dir takes a suffix such as .U: the file <input>.U beside "
         "each input"},
        {{"--uncertainties", "dir/.U", "--output-dir", "out", "a"},
         "--uncertainties with --output-dir takes a suffix such as .U: the file <input>.U beside "
         "each input"},
        {{"--u-ref", "1", "--format", "json", "--evaluate", "2", "--inverse", "3", "--", "a"}, ""},
        {{"--u-ref", "1", "--format", "csv", "a"}, ""},
        {{"--u-reading", "1", "--evaluate", "2", "--format", "c", "--", "a"},
         "--format csv and c give their own results: --evaluate and --inverse go with the "
         "report or --format json"},
        {{"--u-ref", "1", "--coefficients", "--exact", "--evidence", "a"},
         "--exact gives the unweighted exact coefficients: with known uncertainties the weighted "
         "ones are in --evidence"},
        {{"--inverse", "x", "a"}, "--inverse: not a number: <x>"},
        {{"--inverse", "1", "--format", "csv", "a"},
         "--format csv and c give their own results: --evaluate and --inverse go with the "
         "report or --format json"},
        {{"--inverse", "1", "--evaluate-file", "r.txt", "a"},
         "--evaluate-file prints its own CSV: no --inverse with it"},
        {{"--inverse", "1", "--output-dir", "out", "a"},
         "--output-dir writes reports and a summary: no --inverse"},
        {{"--inverse", "1", "--extrapolate", "a"}, "--extrapolate goes with --evaluate"},
        {{"--selftest", "--u-ref", "1", "--evidence"},
         "--selftest fits its own data: no uncertainty, --inverse or unit options"},
        {{"--raw-unit", "m\x01V", "a"}, "--raw-unit: a unit without control characters"},
        {{"--ref-unit",
          "\xB0"
          "C",
          "a"},
         "--ref-unit: a unit in UTF-8"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseArguments(c.args).error, c.error);

    // What is allowed: the common part alone with readings; a suffix in the production line;
    // the coverage with --inverse alone.
    EXPECT_EQ(ParseArguments({"--u-ref-common", "0.1", "--evaluate", "1", "a"}).error, "");
    EXPECT_EQ(ParseArguments({"--uncertainties", ".U", "--output-dir", "o", "a", "b"}).error, "");
    EXPECT_EQ(ParseArguments({"--inverse", "1", "--coverage", "t95", "a"}).error, "");
    EXPECT_EQ(ParseArguments({"--u-ref", "1", "--output-dir", "o", "a"}).error, "");
}

TEST(UncertaintiesPathTest, SuffixOrName) {
    EXPECT_EQ(UncertaintiesPath(".U", "in/p1.CID"), "in/p1.CID.U");
    EXPECT_EQ(UncertaintiesPath(".unc.txt", "p1.CID"), "p1.CID.unc.txt");
    EXPECT_EQ(UncertaintiesPath("u.txt", "in/p1.CID"), "u.txt");
    EXPECT_EQ(UncertaintiesPath("./u", "in/p1.CID"), "./u");
    EXPECT_EQ(UncertaintiesPath(".", "p1.CID"), ".");
}

}  // namespace
}  // namespace vemtra::cli
