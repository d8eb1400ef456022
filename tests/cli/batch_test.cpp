// SPDX-License-Identifier: GPL-3.0-or-later
// The production line: many inputs, one results folder, one summary line per input.
#include "cli/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "calc_process.h"
#include "core/number_text.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kCases = fs::path(VEMTRA_FIXTURES) / "conformance" / "cases";

std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::size_t at = 0;
    while (at < text.size()) {
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (;; ++at) {
            const char c = text[at];
            if (quoted) {
                if (c == '"' && text[at + 1] == '"') {
                    fields.back() += '"';
                    ++at;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    fields.back() += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                fields.emplace_back();
            } else if (c == '\r' && text[at + 1] == '\n') {
                at += 2;
                break;
            } else {
                fields.back() += c;
            }
        }
        records.push_back(fields);
    }
    return records;
}

long double ReadBack(const std::string& text) {
    return std::strtold(text.c_str(), nullptr);
}

class BatchTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(folder_ / "in" / "sub");
        fs::create_directories(folder_ / "out");
    }
    std::string Input(const std::string& name, const std::string& bytes) {
        return File("in/" + name, bytes);
    }
    std::string Copy(const std::string& fixture, const std::string& name) {
        return Input(name, ReadBytes(kCases / fixture));
    }
    fs::path Out(const std::string& name) const { return folder_ / "out" / name; }
};

// A folder with good, broken, stopped and missing inputs: every other input still gets its
// report, equal byte for byte to a single run's, and the summary keeps the input order.
TEST_F(BatchTest, BadInputsNeverStopTheOthers) {
    const struct {
        std::string input;
        const char* outcome;
        const char* results;  // the results file, "" for none
    } inputs[] = {
        {Copy("c025.CID", "p1.CID"), "report", "p1.TXT"},
        {Input("bad.CID", "1 2\nx\n3 4\n"), "input-error", "bad.TXT"},
        {(folder_ / "in" / "missing.CID").string(), "unreadable", ""},
        {Input("broken.CID", "; one point\n10 20\n"), "stopped", "broken.TXT"},
        {Copy("c130.CID", "sub/p2.CID"), "report", "p2.TXT"},
        {Copy("c135.CID", "p3.cid"), "report", "p3.TXT"},
    };
    std::vector<std::string> args = {
        "--order",     "3",    "--jobs",       "3",
        "--tolerance", "0.05", "--output-dir", (folder_ / "out").string()};
    for (const auto& i : inputs) args.push_back(i.input);
    const CalcOutcome batch = RunCalc(args);
    EXPECT_EQ(batch.status, 2);  // an input could not be read
    EXPECT_EQ(batch.err, "");

    const auto records = CsvRecords(batch.out);
    ASSERT_EQ(records.size(), std::size(inputs) + 1);
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"file", "outcome", "n", "order", "standard_deviation",
                                        "max_abs_difference", "pass", "message"}));
    for (std::size_t k = 0; k < std::size(inputs); ++k) {
        const auto& expected = inputs[k];
        const auto& line = records[k + 1];
        SCOPED_TRACE(expected.input);
        ASSERT_EQ(line.size(), 8u);
        EXPECT_EQ(line[0], expected.input);
        EXPECT_EQ(line[1], expected.outcome);
        const CalcOutcome single = RunCalc({"--order", "3", expected.input});
        if (*expected.results != '\0') {
            EXPECT_EQ(ReadBytes(Out(expected.results)), single.out);
        }
        if (line[1] != "report") {
            EXPECT_EQ(line[6], "fail");
            // The line says why: the first message or the error, as the single run tells it.
            EXPECT_EQ(line[7] + "\n", single.err.substr(0, single.err.find('\n') + 1));
            continue;
        }
        // The figures are the report's: its standard deviation line, its largest difference.
        EXPECT_NE(single.out.find(
                      "   Standard deviation : " + ExponentText(ReadBack(line[4]), 7, 2) + "\r\n"),
                  std::string::npos);
        long double largest = 0;
        std::istringstream rows(single.out.substr(single.out.find("-----")));
        std::string row;
        std::getline(rows, row);
        int n = 0;
        while (std::getline(rows, row) && row != "\r") {
            std::istringstream fields(row);
            std::string number, raw, reference, calculated, difference;
            fields >> number >> raw >> reference >> calculated >> difference;
            largest = std::max(largest, std::fabs(ReadBack(difference)));
            ++n;
        }
        EXPECT_EQ(line[2], std::to_string(n));
        EXPECT_EQ(line[3], "3");
        // The report cuts the difference to 6 decimals.
        EXPECT_NEAR(static_cast<double>(ReadBack(line[5])), static_cast<double>(largest), 1e-6);
        EXPECT_EQ(line[6], ReadBack(line[5]) <= 0.05L ? "pass" : "fail");
    }
    EXPECT_FALSE(fs::exists(Out("missing.TXT")));
    EXPECT_EQ(records[1][6], "pass");
    EXPECT_EQ(records[5][6], "fail");
}

// --uncertainties .U: each input's own file beside it. The weighted fit's check fills the new
// columns (ISO/TS 28037's line: chi^2 = 874/525, nu = 4, p = e^(-chi^2/2) (1 + chi^2/2) for
// four degrees of freedom); a missing file makes its input unreadable, a count that differs an
// input error, and neither gets a results file.
TEST_F(BatchTest, UncertaintiesBesideEachInput) {
    const std::string line = "1 3.3\n2 5.6\n3 7.1\n4 9.3\n5 10.7\n6 12.1\n";
    const std::string iso = Input("iso.CID", line);
    Input("iso.CID.U", "; u_ref\n0.5\n0.5\n0.5\n0.5\n0.5\n0.5\n");
    const std::string bare = Input("bare.CID", line);
    const std::string few = Input("few.CID", line);
    Input("few.CID.U", "0.5\n0.5\n");
    const CalcOutcome batch = RunCalc({"--order", "1", "--uncertainties", ".U", "--output-dir",
                                       (folder_ / "out").string(), iso, bare, few});
    EXPECT_EQ(batch.status, 2);  // a file could not be read
    const auto records = CsvRecords(batch.out);
    ASSERT_EQ(records.size(), 4u) << batch.out;
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"file", "outcome", "n", "order", "standard_deviation",
                                        "max_abs_difference", "pass", "message", "chi_squared",
                                        "nu", "p_value", "consistent"}));
    ASSERT_EQ(records[1].size(), 12u);
    EXPECT_EQ(records[1][1], "report");
    const long double chi = 874.0L / 525;
    EXPECT_NEAR(ReadBack(records[1][8]), chi, 1e-17L);
    EXPECT_EQ(records[1][9], "4");
    EXPECT_NEAR(ReadBack(records[1][10]), std::exp(-chi / 2) * (1 + chi / 2), 1e-15L);
    EXPECT_EQ(records[1][11], "yes");
    // The report is a single run's, the weighted fit after it.
    const std::string report = ReadBytes(Out("iso.TXT"));
    const CalcOutcome single = RunCalc({"--order", "1", iso});
    EXPECT_TRUE(report.starts_with(single.out + "\r\n")) << report;
    EXPECT_GT(report.size(), single.out.size() + 2);

    EXPECT_EQ(records[2][1], "unreadable");
    EXPECT_EQ(records[2][7], "Cannot open file " + bare + ".U");
    EXPECT_EQ(records[3][1], "input-error");
    EXPECT_EQ(records[3][7], few + ".U: the uncertainties give 2 values for 6 data points");
    for (std::size_t k = 2; k < 4; ++k)
        EXPECT_EQ(std::vector<std::string>(records[k].begin() + 2, records[k].end()),
                  (std::vector<std::string>{"", "", "", "", "", records[k][7], "", "", "", ""}));
    EXPECT_FALSE(fs::exists(Out("bare.TXT")));
    EXPECT_FALSE(fs::exists(Out("few.TXT")));

    // Without an uncertainty option the summary keeps its eight columns.
    const CalcOutcome plain =
        RunCalc({"--order", "1", "--force", "--output-dir", (folder_ / "out").string(), iso});
    EXPECT_EQ(CsvRecords(plain.out)[0].size(), 8u);
}

// Results files are never replaced without --force; JSON Lines carry the same summary.
TEST_F(BatchTest, ExistingResultsAndJsonLines) {
    const std::string p1 = Copy("c025.CID", "p1.CID");
    const std::string p2 = Copy("c130.CID", "p2.CID");
    WriteBytes(Out("p1.TXT"), "earlier results\n");
    const std::vector<std::string> base = {
        "--order", "3", "--format", "json", "--output-dir", (folder_ / "out").string(), p1, p2};
    const CalcOutcome kept = RunCalc(base);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(ReadBytes(Out("p1.TXT")), "earlier results\n");
    std::istringstream lines(kept.out);
    std::string text;
    std::vector<json> summary;
    while (std::getline(lines, text)) summary.push_back(json::parse(text));
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0]["file"], p1);
    EXPECT_EQ(summary[0]["outcome"], "exists");
    // The kept file is not this run's report: none of the run's figures stand beside it.
    EXPECT_TRUE(summary[0]["n"].is_null());
    EXPECT_TRUE(summary[0]["order"].is_null());
    EXPECT_TRUE(summary[0]["standard_deviation"].is_null());
    EXPECT_TRUE(summary[0]["pass"].is_null());
    EXPECT_EQ(summary[1]["file"], p2);
    EXPECT_EQ(summary[1]["outcome"], "report");
    EXPECT_EQ(summary[1]["message"], "");

    std::vector<std::string> forced = base;
    forced.insert(forced.begin(), "--force");
    const CalcOutcome replaced = RunCalc(forced);
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(ReadBytes(Out("p1.TXT")), RunCalc({"--order", "3", p1}).out);
}

// An exists row has no verdict either, even with a tolerance it would pass; an input of no
// points gives its report as a single run does, but is never a passing calibration.
TEST_F(BatchTest, ExistsAndEmptyRowsNeverPass) {
    const std::string kept = Copy("c025.CID", "kept.CID");
    const std::string empty = Input("empty.CID", "; no points at all\r\n");
    WriteBytes(Out("kept.TXT"), "earlier results\n");
    const CalcOutcome outcome = RunCalc({"--order", "3", "--tolerance", "1e9", "--output-dir",
                                         (folder_ / "out").string(), kept, empty});
    EXPECT_EQ(outcome.status, 1);
    const auto records = CsvRecords(outcome.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1],
              (std::vector<std::string>{
                  kept, "exists", "", "", "", "", "",
                  Out("kept.TXT").string() + " exists and is kept (--force replaces it)"}));
    EXPECT_EQ(records[2], (std::vector<std::string>{empty, "no-data-points", "", "", "", "", "",
                                                    "no data points"}));
    EXPECT_EQ(ReadBytes(Out("empty.TXT")), RunCalc({"--order", "3", empty}).out);
}

// A missing results folder is made when its parent exists, as mkdir would; a deeper missing
// path is one error before any input is read.
TEST_F(BatchTest, MissingOutputFolder) {
    const std::string input = Copy("c025.CID", "p.CID");
    const fs::path fresh = folder_ / "fresh";
    CalcOutcome outcome = RunCalc({"--output-dir", fresh.string(), input});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadBytes(fresh / "p.TXT"), RunCalc({input}).out);

    const fs::path deep = folder_ / "no" / "such" / "folder";
    outcome = RunCalc({"--output-dir", deep.string(), input, (folder_ / "missing.CID").string()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");  // no input was read: no summary at all
    EXPECT_EQ(outcome.err, "vemtra-calc: cannot create the output folder " + deep.string() +
                               ": its parent folder does not exist\n");
    EXPECT_FALSE(fs::exists(folder_ / "no"));

    outcome = RunCalc({"--output-dir", input, input});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "vemtra-calc: " + input + " is not a folder\n");
}

// Two inputs of one name in different folders: the later one is refused, not written over
// the first one's results.
TEST_F(BatchTest, SameResultsNameTwice) {
    const std::string first = Copy("c025.CID", "p.CID");
    const std::string second = Copy("c130.CID", "sub/p.CID");
    const CalcOutcome outcome =
        RunCalc({"--force", "--output-dir", (folder_ / "out").string(), first, second});
    EXPECT_EQ(outcome.status, 2);
    const auto records = CsvRecords(outcome.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1][1], "report");
    EXPECT_EQ(records[2][1], "unwritable");
    EXPECT_EQ(ReadBytes(Out("p.TXT")), RunCalc({first}).out);
}

// A FIFO, a device or a folder among the inputs is refused at once and the others go on; names
// and messages show their control characters escaped in the summary.
TEST_F(BatchTest, OnlyRegularFilesAndControlsShownEscaped) {
    const std::string fifo = (folder_ / "in" / "pipe.CID").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string folder = (folder_ / "in" / "sub").string();
    const std::string escape = Copy("c005.CID", "e\x1b[31m.CID");
    const std::string bad = Input("bad.CID", "1 2\n\x1b[2J\n3 4\n");
    const CalcOutcome batch = vemtra::testing::RunProcess(
        {"timeout", "60", VEMTRA_CALC, "--output-dir", (folder_ / "out").string(), fifo,
         "/dev/null", folder, escape, bad});
    EXPECT_EQ(batch.status, 2);
    const auto records = CsvRecords(batch.out);
    ASSERT_EQ(records.size(), 6u) << batch.out;
    const std::string refused[] = {fifo, "/dev/null", folder};
    for (std::size_t k = 0; k < std::size(refused); ++k) {
        const std::string& path = refused[k];
        const auto& line = records[k + 1];
        EXPECT_EQ(line[1], "unreadable");
        EXPECT_EQ(line[7], "Cannot open file " + path + ": not a regular file");
    }
    const std::string shown = (folder_ / "in" / "e\\x1b[31m.CID").string();
    EXPECT_EQ(records[4][0], shown);
    EXPECT_EQ(records[4][1], "report");
    EXPECT_EQ(records[5][1], "input-error");
    EXPECT_EQ(records[5][7], "ERROR in line #1: <\\x1b[2J>");
    EXPECT_EQ(batch.out.find('\x1b'), std::string::npos);
    // The results file has the input's own name, bytes as they are.
    EXPECT_TRUE(fs::is_regular_file(Out("e\x1b[31m.TXT")));
}

TEST(BatchUsageTest, Errors) {
    const std::vector<std::string> usageErrors[] = {
        {"a.CID", "b.CID"},
        {"--output-dir", "out", "-"},
        {"--output-dir", "out", "--output", "x", "a.CID"},
        {"--output-dir", "out", "--format", "c", "a.CID"},
        {"--force", "a.CID"},
        {"--tolerance", "0.1", "a.CID"},
        {"--output-dir", "out", "--tolerance", "-1", "a.CID"},
        {"--output-dir", "out", "--tolerance", "0,1", "a.CID"},
        {"--output-dir", "out", "--jobs", "0", "a.CID"},
        {"--output-dir", "out", "--jobs", "100000", "a.CID"},
    };
    for (const auto& args : usageErrors) {
        const CalcOutcome outcome = RunCalc(args);
        EXPECT_EQ(outcome.status, 64) << ::testing::PrintToString(args);
        EXPECT_EQ(outcome.out, "");
        if (args.size() > 3 && args[3] == "100000") {
            EXPECT_NE(outcome.err.find("(4 per core)"), std::string::npos) << outcome.err;
        }
    }
}

using BatchThreads = ScratchFolderTest;

// In one process: many inputs on several threads give the summary of one thread, line for
// line (the run under ThreadSanitizer uses this).
TEST_F(BatchThreads, SameSummaryOnAnyNumberOfThreads) {
    const fs::path& folder = folder_;
    const char* fixtures[] = {"c005.CID", "c010.CID", "c025.CID", "c050.CID",
                              "c085.CID", "c130.CID", "c135.CID", "c020.CID"};
    std::vector<std::string> inputs;
    for (int copy = 0; copy < 6; ++copy)
        for (const char* fixture : fixtures) {
            const fs::path path = folder / (std::to_string(copy) + "-" + fixture);
            fs::copy_file(kCases / fixture, path);
            inputs.push_back(path.string());
        }
    auto summary = [&](int jobs) {
        const fs::path out = folder / ("out" + std::to_string(jobs));
        fs::create_directories(out);
        std::FILE* lines = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int status = RunBatch(
            {inputs, out.string(), 5, false, false, 0.05L, jobs, false, {}, {}, {}}, lines, err);
        std::string text(static_cast<std::size_t>(std::ftell(lines)), '\0');
        std::rewind(lines);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), lines), text.size());
        std::fclose(lines);
        std::fclose(err);
        return std::to_string(status) + "\n" + text;
    };
    const std::string one = summary(1);
    EXPECT_EQ(CsvRecords(one.substr(2)).size(), inputs.size() + 1);
    EXPECT_EQ(summary(4), one);
}

}  // namespace
}  // namespace vemtra::cli::testing
