// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calculation_run.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "core/platform_error.h"
#include "support/platform_error_assert.h"

namespace vemtra {
namespace {

// The window as the run sees it. Lines and messages are ASCII here, so std::string is enough
// to compare; every call is logged in order.
class FakeHost : public RunHost {
  public:
    std::vector<std::string> editor;
    int orderIndex = 1;
    bool offset = false;
    std::vector<std::string> pane;
    std::vector<std::string> messages;
    std::vector<std::string> events;
    bool wordWrap = false;
    bool resultsEnabled = false;
    bool keepsReport = true;

    int EditorLineCount() const override { return static_cast<int>(editor.size()); }
    Text EditorLine(int index) const override { return WidenLatin1(editor.at(index)); }
    int OrderIndex() const override { return orderIndex; }
    void SelectOrder(int index) override {
        orderIndex = index;
        events.push_back("select " + std::to_string(index));
    }
    bool OffsetChecked() const override { return offset; }
    void AppendResultLines(const std::vector<Text>& lines) override {
        for (const Text& line : lines) pane.push_back(Narrow(line));
        events.push_back("append " + std::to_string(lines.size()));
    }
    void ClearResults() override {
        pane.clear();
        events.push_back("clear");
    }
    void SetResultsWordWrap(bool wrap) override { wordWrap = wrap; }
    void EnableResultsMenu() override { resultsEnabled = true; }
    bool KeepsReportLines() const override { return keepsReport; }
    void ShowMessage(TextView message) override {
        messages.push_back(Narrow(message));
        events.push_back("message");
    }

    static std::string Narrow(TextView text) {
        std::string bytes;
        EXPECT_FALSE(AppendLatin1(bytes, text));
        return bytes;
    }
};

const std::string kTitle = " ***  Tovrenik's Skorvel Vemtra 1.5 ***";
const std::string kHeader = "Line     Rawdata      Reference     Calculated     Difference";
const std::string kDashes(62, '-');
const std::string kErrorLine =
    "At least one error occurred at data input, re-edit data or remove line !";

using Lines = std::vector<std::string>;

// Title, blank line and comments, then the body down to the table rows.
Lines ReportHead(const Lines& comments, bool offset, const Lines& coefficientLines) {
    Lines lines{kTitle, " "};
    lines.insert(lines.end(), comments.begin(), comments.end());
    lines.push_back("");
    lines.push_back(offset ? "   Offset :  ME-offset (32768)" : "   Offset :  no offset (0)");
    lines.push_back("");
    lines.insert(lines.end(), coefficientLines.begin(), coefficientLines.end());
    lines.insert(lines.end(), {"", kHeader, kDashes});
    return lines;
}

Lines Report(const Lines& comments, bool offset, const Lines& coefficientLines, const Lines& rows,
             const std::string& deviation) {
    Lines lines = ReportHead(comments, offset, coefficientLines);
    lines.insert(lines.end(), rows.begin(), rows.end());
    lines.insert(lines.end(), {"", "   Standard deviation : " + deviation, ""});
    return lines;
}

struct ReportCase {
    const char* name;
    Lines editor;
    int orderIndex;
    bool offset;
    Lines expectedPane;
    int expectedOrder;
    int expectedOrderIndex;
    friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

class RunReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(RunReportTest, WritesTheWholeReport) {
    const ReportCase& c = GetParam();
    FakeHost host;
    host.editor = c.editor;
    host.orderIndex = c.orderIndex;
    host.offset = c.offset;
    host.wordWrap = true;
    const RunResult result = CalculationRun(host);
    EXPECT_EQ(result.ending, RunEnding::Report);
    EXPECT_EQ(result.order, c.expectedOrder);
    EXPECT_EQ(host.orderIndex, c.expectedOrderIndex);
    EXPECT_EQ(host.pane, c.expectedPane);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(host.wordWrap);
    EXPECT_TRUE(host.resultsEnabled);
    // The window inserts the report in one go.
    EXPECT_EQ(host.events.back(), "append " + std::to_string(c.expectedPane.size()));
}

const std::string kComment100 =
    "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij0123456789"
    "XXXXXXXXXX";

INSTANTIATE_TEST_SUITE_P(
    Reports, RunReportTest,
    ::testing::Values(
        ReportCase{"EmptyEditor",
                   {},
                   1,
                   false,
                   Report({}, false, {"   A[0] = +0.00000000E+0"}, {}, "0.000000E+00"),
                   0,
                   -1},
        ReportCase{"CommentsOnlyAndEmptyLines",
                   {"; probe", "", ";", "; sensor"},
                   1,
                   false,
                   Report({" probe", "", " sensor"}, false, {"   A[0] = +0.00000000E+0"}, {},
                          "0.000000E+00"),
                   0,
                   -1},
        // Fifth order over two points is lowered to the straight line through them.
        ReportCase{"TwoPointsAtFifthOrder",
                   {"0 1", "  2   5  "},
                   4,
                   false,
                   Report({}, false, {"   A[0] = +1.00000000E+0", "   A[1] = +2.00000000E+0"},
                          {"  1:             0            +1            +1     +0.000000",
                           "  2:             2            +5            +5     +0.000000"},
                          "0.000000E+00"),
                   1,
                   0},
        ReportCase{"CommentCutTo90Characters",
                   {";" + kComment100, "0 1", "2 5"},
                   0,
                   false,
                   Report({kComment100.substr(0, 90)}, false,
                          {"   A[0] = +1.00000000E+0", "   A[1] = +2.00000000E+0"},
                          {"  1:             0            +1            +1     +0.000000",
                           "  2:             2            +5            +5     +0.000000"},
                          "0.000000E+00"),
                   1,
                   0},
        // The rawdata column shows the typed values; the fit sees them less 32768.
        ReportCase{"MeOffset",
                   {"32768 1", "32770 5"},
                   0,
                   true,
                   Report({}, true, {"   A[0] = +1.00000000E+0", "   A[1] = +2.00000000E+0"},
                          {"  1:         32768            +1            +1     +0.000000",
                           "  2:         32770            +5            +5     +0.000000"},
                          "0.000000E+00"),
                   1,
                   0},
        // Nothing selected: the run takes the 2nd order item; four points keep it.
        ReportCase{"NoOrderSelected",
                   {"0 0", "1 1", "2 4", "3 9"},
                   -1,
                   false,
                   Report({}, false,
                          {"   A[0] = +0.00000000E+0", "   A[1] = +0.00000000E+0",
                           "   A[2] = +1.00000000E+0"},
                          {"  1:             0            +0            +0     +0.000000",
                           "  2:             1            +1            +1     +0.000000",
                           "  3:             2            +4            +4     +0.000000",
                           "  4:             3            +9            +9     +0.000000"},
                          "0.000000E+00"),
                   2,
                   1}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(CalculationRunTest, OnePointStopsAtTheStandardDeviation) {
    FakeHost host;
    host.editor = {"; one", "10 20"};
    EXPECT_TRUE(vemtra::testing::ThrowsPlatformError([&] { CalculationRun(host); },
                                                     kInvalidFloatingPointOperation));
    Lines expected = ReportHead({" one"}, false, {"   A[0] = +2.00000000E+1"});
    expected.push_back("  1:            10           +20           +20     +0.000000");
    expected.push_back("");
    EXPECT_EQ(host.pane, expected);
    EXPECT_EQ(host.orderIndex, -1);
    EXPECT_FALSE(host.resultsEnabled);
}

// 1024 points keep the fit exact (1/1024 is exact) and pass the 3-digit number field.
TEST(CalculationRunTest, NumberFieldGrowsBeyond999Points) {
    FakeHost host;
    host.editor.assign(1024, "0 7");
    host.orderIndex = 0;
    CalculationRun(host);
    const Lines head =
        ReportHead({}, false, {"   A[0] = +7.00000000E+0", "   A[1] = +0.00000000E+0"});
    ASSERT_EQ(host.pane.size(), head.size() + 1024 + 3);
    const std::string tail = "           0            +7            +7     +0.000000";
    EXPECT_EQ(host.pane[head.size()], "  1:  " + tail);
    EXPECT_EQ(host.pane[head.size() + 998], "999:  " + tail);
    EXPECT_EQ(host.pane[head.size() + 999], "1000:  " + tail);
    EXPECT_EQ(host.pane[head.size() + 1023], "1024:  " + tail);
    EXPECT_EQ(host.pane[head.size() + 1026], "");
}

TEST(CalculationRunTest, SuccessiveReportsStack) {
    FakeHost host;
    host.editor = {"0 1", "2 5"};
    host.orderIndex = 0;
    CalculationRun(host);
    const Lines first = host.pane;
    CalculationRun(host);
    Lines both = first;
    both.insert(both.end(), first.begin(), first.end());
    EXPECT_EQ(host.pane, both);
}

std::string Repeat(char c, int count) {
    return std::string(count, c);
}

std::string Tokens(int count) {
    std::string line = "1";
    for (int i = 1; i < count; ++i) line += " 1";
    return line;
}

struct InputErrorCase {
    const char* name;
    Lines editor;
    Lines messages;
    friend void PrintTo(const InputErrorCase& c, std::ostream* os) { *os << c.name; }
};

class RunInputErrorTest : public ::testing::TestWithParam<InputErrorCase> {};

// Whatever the pane held, an input error leaves the single error line.
TEST_P(RunInputErrorTest, EndsWithTheErrorLine) {
    const InputErrorCase& c = GetParam();
    FakeHost host;
    host.pane = {"an earlier report"};
    host.editor = c.editor;
    const RunResult result = CalculationRun(host);
    EXPECT_EQ(result.ending, RunEnding::InputErrorLine);
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(host.pane, Lines{kErrorLine});
    EXPECT_TRUE(host.wordWrap);
    EXPECT_FALSE(host.resultsEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    InputErrors, RunInputErrorTest,
    ::testing::Values(
        InputErrorCase{
            "SingleToken", {";", "", "1 2", "12.5", "3 4"}, {"ERROR in line #3: <12.5>"}},
        InputErrorCase{"TabBetweenNumbers", {"1\t2"}, {"ERROR in line #0: <1\t2>"}},
        InputErrorCase{"BlanksOnly", {"0 1", "   "}, {"ERROR in line #1: <   >"}},
        InputErrorCase{"SemicolonAfterBlanks", {"  ;word"}, {"ERROR in line #0: <  ;word>"}},
        InputErrorCase{"ThreeTokens", {"1 2 3"}, {"ERROR in line #0: <1 2 3>"}},
        // The parser's own message; the point still counts, the scan goes on.
        InputErrorCase{"UnreadableNumbers",
                       {"abc 5", "1 20,5", "x"},
                       {"ERROR : >abc< cannot be interpreted !",
                        "ERROR : >20,5< cannot be interpreted !", "ERROR in line #2: <x>"}},
        InputErrorCase{"255Tokens", {Tokens(255)}, {"ERROR in line #0: <" + Tokens(255) + ">"}}),
    [](const ::testing::TestParamInfo<InputErrorCase>& info) {
        return std::string(info.param.name);
    });

// An unreadable first number still advances the point count, so the clamp counts it.
TEST(CalculationRunTest, UnreadablePointStillCounts) {
    FakeHost host;
    host.editor = {"abc 1", "2 5"};
    host.orderIndex = 4;
    const RunResult result = CalculationRun(host);
    EXPECT_EQ(result.order, 1);
    EXPECT_EQ(host.orderIndex, 0);
}

struct StopCase {
    const char* name;
    Lines editor;
    const char* error;
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class RunStopTest : public ::testing::TestWithParam<StopCase> {};

// A platform error stops the scan: the lines before it stay in the pane, nothing after it
// happens (no clamp, no report, Results stays disabled).
TEST_P(RunStopTest, StopsWithTheLinesSoFar) {
    const StopCase& c = GetParam();
    FakeHost host;
    host.editor = c.editor;
    host.orderIndex = 4;
    EXPECT_TRUE(vemtra::testing::ThrowsPlatformError([&] { CalculationRun(host); }, c.error));
    EXPECT_EQ(host.pane, (Lines{kTitle, " ", " before"}));
    EXPECT_EQ(host.orderIndex, 4);
    EXPECT_FALSE(host.resultsEnabled);
}

Lines DataLines(int count) {
    Lines lines{"; before"};
    lines.insert(lines.end(), count, "1 2");
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RunStopTest,
    ::testing::Values(
        StopCase{"DataLine6146", DataLines(6146), kRangeCheckError},
        StopCase{"Token255BeforeBlank", {"; before", Repeat('1', 255) + " 2"}, kRangeCheckError},
        StopCase{"Tokens256", {"; before", Tokens(256)}, kIntegerOverflow},
        StopCase{"ReaderOverflow", {"; before", "1E5000 1"}, kFloatingPointOverflow}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The limits themselves pass: 6145 points, a 254-character token before a blank, and any
// number of blanks between the numbers (each blank's position counts from the last one).
TEST(CalculationRunTest, LimitsThemselvesPass) {
    FakeHost full;
    full.editor = DataLines(6145);
    full.orderIndex = 0;
    EXPECT_EQ(CalculationRun(full).ending, RunEnding::Report);
    EXPECT_EQ(full.pane[full.pane.size() - 4].substr(0, 7), "6145:  ");

    FakeHost wide;
    // Appended, not "1" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
    wide.editor = {Repeat('1', 254) + " 2", std::string("1").append(Repeat(' ', 300)) + "2"};
    wide.orderIndex = 0;
    EXPECT_EQ(CalculationRun(wide).ending, RunEnding::Report);
    EXPECT_TRUE(wide.messages.empty());
}

// The run sees at most the first 4096 characters of a line: a blank beyond them does not
// split the line, so the long comment-free token is one token.
TEST(CalculationRunTest, ReadsAtMost4096CharactersOfALine) {
    FakeHost host;
    host.editor = {Repeat('x', 4096) + " 1", std::string(";").append(Repeat('c', 5000))};
    CalculationRun(host);
    EXPECT_EQ(host.messages,
              Lines{std::string("ERROR in line #0: <").append(Repeat('x', 4096)) + ">"});
}

// The lines appended before a message box reach the pane before it shows.
TEST(CalculationRunTest, AppendedLinesReachThePaneBeforeEachMessage) {
    FakeHost host;
    host.editor = {"; a", "x", "; b", "y"};
    CalculationRun(host);
    EXPECT_EQ(host.events, (Lines{"append 3", "message", "append 1", "message", "select -1",
                                  "clear", "append 1"}));
}

// Memory running out in the middle of the run is the platform's "Out of memory".
TEST(CalculationRunTest, MemoryRunningOutIsAPlatformError) {
    struct ExhaustedHost : FakeHost {
        Text EditorLine(int index) const override {
            if (index == 1) throw std::bad_alloc();
            return FakeHost::EditorLine(index);
        }
    } host;
    host.editor = {"; before", "1 2"};
    EXPECT_TRUE(vemtra::testing::ThrowsPlatformError([&] { CalculationRun(host); }, kOutOfMemory));
    EXPECT_EQ(host.pane, (Lines{kTitle, " ", " before"}));
}

// The returned coefficients are the fit's slots; slot 0 is unused.
TEST(CalculationRunTest, ReturnsTheFittedCoefficients) {
    FakeHost host;
    host.editor = {"0 1", "1 3", "2 5"};
    host.orderIndex = 0;
    const RunResult result = CalculationRun(host);
    EXPECT_EQ(result.order, 1);
    EXPECT_EQ(result.coefficients[0], 0.0L);
    // Points on y = 2x + 1, yet not exactly 1 and 2: the rounding of the reciprocal shows.
    EXPECT_EQ(result.coefficients[1], 1.0L - 0x1p-63L);
    EXPECT_EQ(result.coefficients[2], 2.0L + 0x1p-62L);
    for (int slot = 3; slot <= 6; ++slot) EXPECT_EQ(result.coefficients[slot], 0.0L);
}

// A host that never shows the report gets the same run without its lines: the same fit, the
// same points, and the same stop where a figure of the report overflows (the squared
// difference 4/3 10^2466 at the middle point).
TEST(CalculationRunTest, WithoutReportLinesTheRunEndsTheSame) {
    struct Case {
        Lines editor;
        const char* error;  // "" when the report comes
    };
    const Case cases[] = {{{"; c", "0 1", "1 3", "2 5.5"}, ""},
                          {{"; c", "0 1e2466", "1 -1e2466", "2 1e2466"}, kFloatingPointOverflow}};
    for (const Case& c : cases) {
        FakeHost keeping, discarding;
        keeping.editor = discarding.editor = c.editor;
        keeping.orderIndex = discarding.orderIndex = 0;
        discarding.keepsReport = false;
        if (*c.error != '\0') {
            EXPECT_TRUE(
                vemtra::testing::ThrowsPlatformError([&] { CalculationRun(keeping); }, c.error));
            EXPECT_TRUE(
                vemtra::testing::ThrowsPlatformError([&] { CalculationRun(discarding); }, c.error));
        } else {
            const RunResult kept = CalculationRun(keeping);
            const RunResult discarded = CalculationRun(discarding);
            EXPECT_EQ(discarded.ending, kept.ending);
            EXPECT_EQ(discarded.coefficients, kept.coefficients);
            EXPECT_EQ(discarded.points.size(), 3u);
            EXPECT_GT(keeping.pane.size(), 3u);
        }
        // The title and the comments still come; the body's lines do not.
        EXPECT_EQ(discarding.pane, (Lines{kTitle, " ", " c"}));
        EXPECT_EQ(discarding.resultsEnabled, keeping.resultsEnabled);
    }
}

}  // namespace
}  // namespace vemtra
