// SPDX-License-Identifier: GPL-3.0-or-later
// Every reference case: standard output, standard error and exit status byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "calc_process.h"

namespace vemtra::cli::testing {
namespace {

const std::filesystem::path kCases = std::filesystem::path(VEMTRA_FIXTURES) / "conformance";

struct ConformanceCase {
    std::string file;   // relative to the conformance folder
    std::string order;  // "-": no --order
    bool meOffset;
    std::string name;  // the file name up to its first "."
};

std::vector<ConformanceCase> ReadCases() {
    std::vector<ConformanceCase> cases;
    std::ifstream table(kCases / "cases.tsv");
    std::string line;
    std::getline(table, line);  // column names
    while (std::getline(table, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        ConformanceCase c;
        std::string me;
        std::getline(fields, c.file, '\t');
        std::getline(fields, c.order, '\t');
        std::getline(fields, me, '\t');
        c.meOffset = me == "1";
        const std::string base = std::filesystem::path(c.file).filename().string();
        c.name = base.substr(0, base.find('.'));
        cases.push_back(c);
    }
    return cases;
}

class ConformanceTest : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(ConformanceTest, MatchesTheExpectedOutcome) {
    const ConformanceCase& c = GetParam();
    std::vector<std::string> args;
    if (c.order != "-") args.insert(args.end(), {"--order", c.order});
    if (c.meOffset) args.push_back("--me-offset");
    args.push_back((kCases / c.file).string());
    const CalcOutcome outcome = RunCalc(args);
    const auto expected = kCases / "expected" / c.name;
    EXPECT_EQ(outcome.out, ReadBytes(expected.string() + ".out"));
    EXPECT_EQ(outcome.err, ReadBytes(expected.string() + ".err"));
    EXPECT_EQ(std::to_string(outcome.status) + "\n", ReadBytes(expected.string() + ".rc"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConformanceTest, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ConformanceCase>& info) {
                             return info.param.name;
                         });

TEST(ConformanceTableTest, HasCases) {
    EXPECT_FALSE(ReadCases().empty());
}

}  // namespace
}  // namespace vemtra::cli::testing
