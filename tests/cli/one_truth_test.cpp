// SPDX-License-Identifier: GPL-3.0-or-later
// One sign, one line numbering and honest marks across vemtra-calc's outputs: each is read
// back against the report's own Difference column and the lines of the input as written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "calc_process.h"
#include "report_cases.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Comments and an empty line before the data: the points stand on editor lines 4 to 11.
constexpr const char* kProbe =
    "; Probe to calibrate: PT100-7\r\n"
    "; second comment line\r\n"
    "\r\n"
    "12553.13 20.1\r\n"
    "14000 40.3\r\n"
    "16000 60.25\r\n"
    "18000 80.6\r\n"
    "20000 100.4\r\n"
    "22499 125.1\r\n"
    "24000 139.3\r\n"
    "26000 160.2\r\n";
constexpr int kFirstDataLine = 4;

class OneTruthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        probe_ = (folder_ / "probe.CID").string();
        WriteBytes(probe_, kProbe);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        WriteBytes(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    fs::path folder_;
    std::string probe_;
};

int Sign(const std::string& text) {
    return text.starts_with('-') ? -1 : 1;
}

template <typename T>
int Sign(T value) {
    return value < 0 ? -1 : 1;
}

std::vector<std::vector<std::string>> Records(const std::string& csv) {
    std::vector<std::vector<std::string>> records;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == ',')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        records.push_back(fields);
    }
    return records;
}

// The evidence text's point rows, split at blanks.
std::vector<std::vector<std::string>> EvidencePointRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("Line ") && line.find("Standardized") != std::string::npos) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.starts_with("Suspected outliers")) break;
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; fields >> field;) row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// Every output gives calculated - reference, with the report's sign, on the editor's lines.
TEST_F(OneTruthTest, SignAndLineAgreeWithTheReportInEveryOutput) {
    for (const bool offset : {false, true}) {
        SCOPED_TRACE(offset ? "offset" : "no offset");
        std::vector<std::string> args = {"--order", "2"};
        if (offset) args.push_back("--me-offset");
        auto run = [&](std::vector<std::string> more) {
            std::vector<std::string> all = args;
            all.insert(all.end(), more.begin(), more.end());
            all.push_back(probe_);
            const CalcOutcome outcome = RunCalc(all);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            return outcome.out;
        };
        const std::string report = run({});
        const auto table = ReportRows(report);
        ASSERT_EQ(table.size(), 8u);
        const auto evidence = EvidencePointRows(run({"--evidence"}).substr(report.size()));
        const json points = json::parse(run({"--format", "json"}))["fit"]["points"];
        const auto csv = Records(run({"--format", "csv"}));
        ASSERT_EQ(evidence.size(), table.size());
        ASSERT_EQ(points.size(), table.size());
        ASSERT_EQ(csv.size(), table.size() + 1);
        EXPECT_EQ(csv[0][2], "raw");
        for (std::size_t k = 0; k < table.size(); ++k) {
            SCOPED_TRACE(k);
            const int line = kFirstDataLine + static_cast<int>(k);
            const int sign = Sign(table[k][4]);  // the report's Difference
            // Evidence text: Line, x, Reference, Calculated, Difference, Standardized, u(curve).
            ASSERT_GE(evidence[k].size(), 7u);
            EXPECT_EQ(evidence[k][0], std::to_string(line));
            EXPECT_EQ(Sign(evidence[k][4]), sign);
            EXPECT_EQ(Sign(evidence[k][5]), sign);
            EXPECT_EQ(points[k]["line"], line);
            EXPECT_EQ(Sign(points[k]["difference"].get<double>()), sign);
            EXPECT_EQ(Sign(points[k]["standardized_residual"].get<double>()), sign);
            EXPECT_EQ(csv[k + 1][1], std::to_string(line));
            EXPECT_EQ(Sign(csv[k + 1][6]), sign);
            EXPECT_EQ(Sign(csv[k + 1][7]), sign);
        }
        // The reading as typed, and apart from it the value the fit used.
        EXPECT_EQ(csv[1][2], "12553.13");
        EXPECT_EQ(points[0]["raw"], 12553.13);
        EXPECT_EQ(std::strtold(csv[1][3].c_str(), nullptr),
                  std::strtold("12553.13", nullptr) - (offset ? 32768 : 0));
    }
}

// No two fields of a table touch: every point row splits into the same number of fields,
// even where the numbers are as long as their columns.
TEST_F(OneTruthTest, EvidenceColumnsNeverTouch) {
    // References of 16 characters fill their column: "-14.99967611-0.0009238909214" once.
    std::string wide;
    for (int i = 0; i < 24; ++i)
        wide += "-" + std::to_string(14 + i) + ".99967611 -0.00092389092" +
                std::to_string(10 + 3 * i) + "\r\n";
    const CalcOutcome outcome = RunCalc({"--order", "3", "--evidence", Write("wide.CID", wide)});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto rows = EvidencePointRows(outcome.out);
    ASSERT_EQ(rows.size(), 24u);
    for (const auto& row : rows) EXPECT_GE(row.size(), 7u) << row[0];
    for (const auto& row : rows) EXPECT_LE(row.size(), 8u) << row[0];
}

TEST_F(OneTruthTest, ReadingsCarryKCoverageAndExtrapolation) {
    const CalcOutcome within = RunCalc({"--order", "2", "--evaluate", "15000", "--", probe_});
    ASSERT_EQ(within.status, 0) << within.err;
    // n = 8, order 2: nu = 5; k = 2 covers about 90 % there.
    EXPECT_NE(within.out.find("(U, k = 2, about 90 % at nu = 5; "), std::string::npos)
        << within.out;
    EXPECT_EQ(within.out.find("extrapolated"), std::string::npos);

    const CalcOutcome beyond =
        RunCalc({"--order", "2", "--evaluate", "30000", "--extrapolate", "--", probe_});
    ASSERT_EQ(beyond.status, 0) << beyond.err;
    EXPECT_NE(beyond.out.find("), extrapolated\r\n"), std::string::npos) << beyond.out;

    const CalcOutcome huge =
        RunCalc({"--order", "2", "--evaluate", "1e3000", "--extrapolate", "--", probe_});
    EXPECT_EQ(huge.status, 3);
    EXPECT_NE(huge.out.find("Reading 1e+3000: refused: the value at the reading 1e+3000 is not a "
                            "finite number"),
              std::string::npos)
        << huge.out;

    const std::string list = Write("readings.txt", "15000\n30000\n");
    const auto csv =
        Records(RunCalc({"--order", "2", "--extrapolate", "--evaluate-file", list, probe_}).out);
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], (std::vector<std::string>{"line", "reading", "value", "u_c", "U", "k", "nu",
                                                "coverage", "range", "refusal"}));
    EXPECT_EQ(csv[1][6], "5");
    EXPECT_EQ(csv[1][8], "calibrated");
    EXPECT_EQ(csv[2][8], "extrapolated");
    EXPECT_NEAR(std::stod(csv[1][7]), 0.898, 0.001);  // P(|t_5| <= 2), printed tables: 0.8981
}

// Points exactly on the curve measure no scatter: no value +/- U from it, and no firmware
// header from a singular or empty fit.
TEST_F(OneTruthTest, ExactSingularAndEmptyFitsAreRefusedWithTheirReason) {
    const std::string exact = Write("exact.CID", "0 1\n1 3\n2 5\n3 7\n");
    const CalcOutcome reading = RunCalc({"--order", "1", "--evaluate", "1", "--", exact});
    EXPECT_EQ(reading.status, 3);
    EXPECT_NE(reading.out.find("refused: no uncertainty: the points lie exactly on the curve "
                               "(RSS = 0)"),
              std::string::npos)
        << reading.out;
    const CalcOutcome evidence = RunCalc({"--order", "1", "--evidence", exact});
    EXPECT_NE(evidence.out.find("No uncertainties: RSS = 0: the points lie exactly on the curve"),
              std::string::npos)
        << evidence.out;
    EXPECT_EQ(evidence.out.find("Correlation"), std::string::npos);
    const json fit = json::parse(RunCalc({"--order", "1", "--format", "json", exact}).out)["fit"];
    EXPECT_TRUE(fit["statistics"]["correlation"].is_null());
    EXPECT_TRUE(fit["coefficients"][0]["uncertainty"].is_null());
    EXPECT_NE(fit["statistics"]["uncertainty_unavailable"].get<std::string>().find("RSS = 0"),
              std::string::npos);

    const std::string singular = Write("two.CID", "1 1\n1 2\n2 5\n2 6\n");
    const CalcOutcome header = RunCalc({"--format", "c", singular});
    EXPECT_EQ(header.status, 3);
    EXPECT_EQ(header.out, "");
    EXPECT_EQ(header.err,
              "no C header: singular: fewer distinct rawdata values than coefficients\n");
    const json singularFit = json::parse(RunCalc({"--format", "json", singular}).out)["fit"];
    EXPECT_EQ(singularFit["evidence_unavailable"],
              "singular: fewer distinct rawdata values than coefficients");

    // Three points, order 2: nu = 0, and the quadratic term never tested.
    const std::string three = Write("three.CID", "-1 0\n0 2\n1 1\n");
    const CalcOutcome orders = RunCalc({"--order", "2", "--compare-orders", three});
    EXPECT_EQ(orders.out.find("Recommended order"), std::string::npos) << orders.out;
    EXPECT_NE(orders.out.find("No order recommended: "), std::string::npos) << orders.out;
}

}  // namespace
}  // namespace vemtra::cli::testing
