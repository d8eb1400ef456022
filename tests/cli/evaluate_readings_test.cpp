// SPDX-License-Identifier: GPL-3.0-or-later
// Readings from a file or standard input through the curve: value, u_c, U and k per line.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdlib>

#include "calc_process.h"
#include "cli/reading_list.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;

TEST(ReadingLineTest, Lines) {
    const struct {
        const char* line;
        ReadingLine::Kind kind;
        long double value;
        const char* refusal;
    } cases[] = {
        {"1234", ReadingLine::Reading, 1234, ""},
        {" \t-1.5e3 \r", ReadingLine::Reading, -1500, ""},
        {"", ReadingLine::Skip, 0, ""},
        {" \r", ReadingLine::Skip, 0, ""},
        {"  ; 1234", ReadingLine::Skip, 0, ""},
        {"12,5", ReadingLine::Refused, 0, "not a number: <12,5>"},
        {"1 2", ReadingLine::Refused, 0, "not a number: <1 2>"},
        {"\xb5", ReadingLine::Refused, 0, "not a number: <\xc2\xb5>"},
        {"1e99999", ReadingLine::Refused, 0, "out of range: <1e99999>"},
        // Shown, not sent to the terminal or the CSV as they are.
        {"\x1b[2J", ReadingLine::Refused, 0, "not a number: <\\x1b[2J>"},
    };
    for (const auto& c : cases) {
        const ReadingLine line = ParseReadingLine(c.line);
        EXPECT_EQ(line.kind, c.kind) << c.line;
        if (c.kind == ReadingLine::Reading) {
            EXPECT_EQ(line.value, c.value) << c.line;
        }
        EXPECT_EQ(line.refusal, c.refusal) << c.line;
    }
    EXPECT_EQ(ParseReadingLine("1", true).refusal, "line longer than 4096 bytes");
}

// The line y = 4x through (0, 1), (1, 3), (2, 7), (3, 13): s^2 = 2, (X'X)^-1 =
// [[14, -6], [-6, 4]] / 20, so u_c(x)^2 = (14 - 12x + 4x^2) / 10 and U = 2 sqrt(u_c^2 + 2).
class EvaluateFileTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WriteBytes(folder_ / "line.CID", "0 1\n1 3\n2 7\n3 13\n");
        WriteBytes(folder_ / "readings.txt",
                   "1.5\r\n\n; a comment\n0\n3.5\n12,5\n" + std::string(5000, '1') + "\n3");
    }
    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> args = {"--order", "1", (folder_ / "line.CID").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(separator, at)) != std::string::npos;
         at = end + separator.size())
        parts.push_back(text.substr(at, end - at));
    // A record ends with its separator; a field list does not.
    if (at < text.size() || separator == ",") parts.push_back(text.substr(at));
    return parts;
}

// The square root of a rational, correctly rounded to 80 bits (50 digits first).
long double RootOf(long long numerator, long long denominator) {
    using Wide = boost::multiprecision::cpp_bin_float_50;
    return static_cast<long double>(sqrt(Wide(numerator) / denominator));
}

// Readings in quarters, x = q / 4: u_c^2 = (14 - 12x + 4x^2) / 10 = (224 - 48q + 4q^2) / 160.
void ExpectRow(const std::string& record, const std::string& line, long double x) {
    SCOPED_TRACE(record);
    const auto f = Split(record, ",");
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], line);
    EXPECT_EQ(std::strtold(f[1].c_str(), nullptr), x);
    const long long q = static_cast<long long>(4 * x);
    const long long curve = 224 - 48 * q + 4 * q * q;  // u_c^2 * 160
    EXPECT_EQ(std::strtold(f[2].c_str(), nullptr), 4 * x);
    EXPECT_EQ(std::strtold(f[3].c_str(), nullptr), RootOf(curve, 160));
    EXPECT_EQ(std::strtold(f[4].c_str(), nullptr), 2 * RootOf(curve + 320, 160));
    EXPECT_EQ(f[5], "2");
    EXPECT_EQ(f[6], "2");
    // Student's t with 2 degrees of freedom: P(|T| <= 2) = 2 / sqrt(6).
    EXPECT_NEAR(std::strtod(f[7].c_str(), nullptr), 2 / std::sqrt(6.0), 1e-15);
    EXPECT_EQ(f[8], x < 0 || x > 3 ? "extrapolated" : "calibrated");
    EXPECT_EQ(f[9], "");
}

TEST_F(EvaluateFileTest, ValuesAndRefusalsPerLine) {
    const CalcOutcome outcome =
        RunCalc(Args({"--evaluate-file", (folder_ / "readings.txt").string()}));
    EXPECT_EQ(outcome.status, 3);  // some lines were refused
    const auto records = Split(outcome.out, "\r\n");
    ASSERT_EQ(records.size(), 7u) << outcome.out;
    EXPECT_EQ(records[0], "line,reading,value,u_c,U,k,nu,coverage,range,refusal");
    ExpectRow(records[1], "1", 1.5L);
    ExpectRow(records[2], "4", 0);
    EXPECT_TRUE(records[3].starts_with(
        "5,3.5,,,,,,,,the reading 3.5 lies outside the calibrated range 0 to 3"))
        << records[3];
    EXPECT_EQ(records[4], "6,,,,,,,,,\"not a number: <12,5>\"");
    EXPECT_EQ(records[5], "7,,,,,,,,,line longer than 4096 bytes");
    ExpectRow(records[6], "8", 3);
    // Each refusal is told on standard error too.
    EXPECT_EQ(Split(outcome.err, "\n").size(), 3u) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("line 5: the reading 3.5 lies outside")) << outcome.err;
}

TEST_F(EvaluateFileTest, StandardInputAndExtrapolation) {
    WriteBytes(folder_ / "outside.txt", "3.5\n-1\n");
    const CalcOutcome outcome = RunCalc(Args({"--evaluate-file", "-", "--extrapolate"}),
                                        (folder_ / "outside.txt").string());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    const auto records = Split(outcome.out, "\r\n");
    ASSERT_EQ(records.size(), 3u);
    ExpectRow(records[1], "1", 3.5L);
    ExpectRow(records[2], "2", -1);
}

// Without a report there is nothing to evaluate: the run's own messages and status.
TEST_F(EvaluateFileTest, NoReportNoValues) {
    WriteBytes(folder_ / "bad.CID", "1 2\nx\n");
    const CalcOutcome outcome = RunCalc(
        {"--evaluate-file", (folder_ / "readings.txt").string(), (folder_ / "bad.CID").string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "ERROR in line #1: <x>\n");
    const CalcOutcome missing =
        RunCalc(Args({"--evaluate-file", (folder_ / "absent.txt").string()}));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "Cannot open file " + (folder_ / "absent.txt").string() + "\n");
}

// What is no list of readings ends with an error, soon and in little memory; what was read
// before stays on standard output, and an --output file is not replaced.
TEST_F(EvaluateFileTest, NoListOfReadingsEndsWithAnError) {
    std::string garbage;
    for (int i = 0; i < 1200; ++i) garbage += "x\x01\n";
    WriteBytes(folder_ / "garbage.txt", "1\n" + garbage);
    // 999 lines without a number, then a reading: the count starts again.
    std::string mixed;
    for (int i = 0; i < 999; ++i) mixed += "?\n";
    WriteBytes(folder_ / "mixed.txt", mixed + "2\n" + mixed);
    const struct {
        std::string list;
        std::string error;  // the last line on standard error; empty: none
        std::size_t records;
    } cases[] = {
        {"/dev/zero", "line 1: no line end within 1048576 bytes: not a list of readings", 1},
        {(folder_ / "garbage.txt").string(),
         "line 1001: 1000 lines in a row hold no number: not a list of readings", 1001},
        {(folder_ / "mixed.txt").string(), "", 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const CalcOutcome outcome = RunCalc(Args({"--evaluate-file", c.list}));
        EXPECT_EQ(outcome.status, c.error.empty() ? 3 : 2);
        EXPECT_EQ(Split(outcome.out, "\r\n").size(), c.records);
        if (!c.error.empty()) {
            EXPECT_TRUE(outcome.err.ends_with(c.error + "\n")) << outcome.err;
        }
    }
    // A refused line's bytes are shown escaped, in the CSV and on standard error.
    EXPECT_NE(RunCalc(Args({"--evaluate-file", (folder_ / "garbage.txt").string()}))
                  .out.find("2,,,,,,,,,not a number: <x\\x01>\r\n"),
              std::string::npos);

    const fs::path kept = folder_ / "kept.csv";
    WriteBytes(kept, "old\n");
    const CalcOutcome output = RunCalc(
        Args({"--evaluate-file", (folder_ / "garbage.txt").string(), "--output", kept.string()}));
    EXPECT_EQ(output.status, 2);
    EXPECT_EQ(ReadBytes(kept), "old\n");
    EXPECT_EQ(output.out, "");
}

}  // namespace
}  // namespace vemtra::cli::testing
