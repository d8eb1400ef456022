#include "core/text_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform_error.h"

namespace vemtra {
namespace {

// A canvas whose characters all advance by advanceNum / advanceDen device units; a run is
// measured as a whole and rounded once, as a printer font with a fractional advance is.
// Logs what happens as "x,y:text", "page", "begin", "end".
class FakeCanvas : public PageCanvas {
  public:
    int width = 100;
    int height = 100;
    int advanceNum = 10;
    int advanceDen = 1;
    int cellHeight = 12;
    int averageWidth = 10;
    std::vector<std::string> log;

    int TextWidth(TextView text) override {
        const long long n = static_cast<long long>(text.size());
        return static_cast<int>((2 * n * advanceNum + advanceDen) / (2 * advanceDen));
    }
    void DrawText(int x, int y, TextView text) override {
        log.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + Narrow(text));
    }
    int CharacterHeight() override { return cellHeight; }
    int AverageCharacterWidth() override { return averageWidth; }
    int PrintableWidth() override { return width; }
    int PrintableHeight() override { return height; }
    void BeginJob() override { log.push_back("begin"); }
    void NewPage() override {
        // A placement that never ends shows up as endless pages: stop it here.
        if (log.size() > 10000) throw std::runtime_error("endless pages");
        log.push_back("page");
    }
    void EndJob() override { log.push_back("end"); }

    static std::string Narrow(TextView text) {
        std::string s;
        EXPECT_FALSE(AppendLatin1(s, text));
        return s;
    }
};

// Prints lines through a text output and returns the log between begin and end.
std::vector<std::string> PrintLines(FakeCanvas& canvas, const std::vector<std::string>& lines) {
    PrinterTextOutput output(canvas);
    EXPECT_EQ(output.Open(), kIoOk);
    for (const auto& line : lines) EXPECT_EQ(output.WriteLine(WidenAscii(line)), kIoOk);
    EXPECT_EQ(output.Close(), kIoOk);
    EXPECT_GE(canvas.log.size(), 2u);
    EXPECT_EQ(canvas.log.front(), "begin");
    EXPECT_EQ(canvas.log.back(), "end");
    return {canvas.log.begin() + 1, canvas.log.end() - 1};
}

struct PlacementCase {
    const char* name;
    int width;
    int height;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }
};

// Characters 10 wide, cell 12 high (so a line with text is 14 high), tab stops every 80.
class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PlacesAsTheRulesSay) {
    const PlacementCase& c = GetParam();
    FakeCanvas canvas;
    canvas.width = c.width;
    canvas.height = c.height;
    EXPECT_EQ(PrintLines(canvas, c.lines), c.expected);
}

const std::string k130 = std::string(128, 'a') + "bc";

INSTANTIATE_TEST_SUITE_P(
    Rules, PlacementTest,
    testing::Values(
        PlacementCase{"LinesBelowEachOther", 100, 1000, {"ab", "cd"}, {"0,0:ab", "0,14:cd"}},
        PlacementCase{"LineFillingTheWidthExactly",
                      100,
                      1000,
                      {"abcdefghij", "k"},
                      {"0,0:abcdefghij", "0,14:k"}},
        PlacementCase{"LineWiderThanThePageBreaksAtAnyCharacter",
                      100,
                      1000,
                      {"abcdefghij klmnopqrstuvw", "x"},
                      {"0,0:abcdefghij", "0,14: klmnopqrs", "0,28:tuvw", "0,42:x"}},
        PlacementCase{
            "EmptyLineAdvancesOneCharacterCell", 100, 1000, {"a", "", "b"}, {"0,0:a", "0,26:b"}},
        PlacementCase{"EmptyLinesFirst", 100, 1000, {"", "", "b"}, {"0,24:b"}},
        // 14 > 50 - 28 is false, 28 > 22 is true: two lines with text per page.
        PlacementCase{"BottomOfThePage",
                      100,
                      50,
                      {"a", "b", "c", "d", "e"},
                      {"0,0:a", "0,14:b", "page", "0,0:c", "0,14:d", "page", "0,0:e"}},
        // Empty lines only start a page once y passes the printable height itself.
        PlacementCase{"BottomOfThePageForEmptyLines",
                      100,
                      24,
                      {"", "", "a", "", "", "", "b"},
                      {"0,24:a", "page", "page", "0,0:b", "page"}},
        PlacementCase{"LongLineContinuesOnANewPage",
                      30,
                      40,
                      {"abcdefgh"},
                      {"0,0:abc", "page", "0,0:def", "page", "0,0:gh", "page"}},
        // The smallest multiple of 80 greater than x + 1.
        PlacementCase{
            "TabStops",
            1000,
            1000,
            {"a\tb", "\tc", "abcdefg\td", "abcdefgh\te"},
            {"0,0:a", "80,0:b", "80,14:c", "0,28:abcdefg", "80,28:d", "0,42:abcdefgh", "160,42:e"}},
        PlacementCase{"TabBeyondThePageBeginsANewLine", 100, 1000, {"a\t\tb"}, {"0,0:a", "0,14:b"}},
        PlacementCase{"TabOnlyLineKeepsNoLineHeight", 100, 1000, {"\t", "a"}, {"0,12:a"}},
        PlacementCase{"TextAfterATabBreaksAtTheEdge", 100, 1000, {"\tabc"}, {"80,0:ab", "0,14:c"}},
        // The line height stays across a form feed: "e\f" leaves a line 14 high on the new page.
        PlacementCase{"FormFeedBeginsAPage",
                      100,
                      1000,
                      {"ab\fcd", "e\f", "f", "\f", "g"},
                      {"0,0:ab", "page", "0,0:cd", "0,14:e", "page", "0,14:f", "page", "0,12:g"}},
        PlacementCase{"CarriageReturnDrawsAndMovesNothing",
                      100,
                      1000,
                      {"ab\rcd", "\r", "e"},
                      {"0,0:ab", "20,0:cd", "0,26:e"}},
        PlacementCase{
            "PiecesOf128Characters",
            10000,
            1000,
            {k130, std::string(127, 'x'), "y"},
            {"0,0:" + k130.substr(0, 128), "1280,0:bc", "0,14:" + std::string(127, 'x'), "0,28:y"}},
        PlacementCase{"PieceBoundaryInAWideLine",
                      1000,
                      1000,
                      {k130},
                      {"0,0:" + k130.substr(0, 100), "0,14:" + k130.substr(100, 28), "280,14:bc"}},
        // Not even one character fits: one character per line, and the output ends.
        PlacementCase{"PageNarrowerThanACharacter",
                      5,
                      1000,
                      {"abc", "d"},
                      {"0,0:a", "0,14:b", "0,28:c", "0,42:d"}},
        PlacementCase{
            "PageNarrowerThanACharacterAfterATab", 5, 1000, {"\tab"}, {"0,12:a", "0,26:b"}},
        PlacementCase{
            "PageLowerThanALine", 100, 5, {"a", "b"}, {"0,0:a", "page", "0,0:b", "page"}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// A run is measured whole: with an advance of 12.5, sixteen characters are 200 wide and fit,
// although sixteen rounded single widths (13) would not. The tab rule takes x + 1: from 63 with
// stops every 64 it goes to 128.
TEST(TextOutputTest, MeasuresWholeRuns) {
    FakeCanvas canvas;
    canvas.width = 200;
    canvas.advanceNum = 25;
    canvas.advanceDen = 2;
    canvas.averageWidth = 8;
    const std::string sixteen = "abcdefghijklmnop";
    EXPECT_EQ(PrintLines(canvas, {sixteen, sixteen + "q", "abcde\tf"}),
              (std::vector<std::string>{"0,0:" + sixteen, "0,14:" + sixteen, "0,28:q", "0,42:abcde",
                                        "128,42:f"}));
}

// A taller run raises the line height to its height + 2; the next line starts from 0 again.
TEST(TextOutputTest, LineHeightFollowsTheCharacterCell) {
    FakeCanvas canvas;
    canvas.cellHeight = 30;
    EXPECT_EQ(PrintLines(canvas, {"a", "", "b", "c"}),
              (std::vector<std::string>{"0,0:a", "0,62:b", "page", "0,0:c"}));
}

TEST(TextOutputTest, OpenStartsAtTheTopLeftAgain) {
    FakeCanvas canvas;
    PrinterTextOutput output(canvas);
    ASSERT_EQ(output.Open(), kIoOk);
    ASSERT_EQ(output.WriteLine(u"ab\tc"), kIoOk);
    ASSERT_EQ(output.Open(), kIoOk);
    ASSERT_EQ(output.WriteLine(u"d"), kIoOk);
    ASSERT_EQ(output.Close(), kIoOk);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"begin", "0,0:ab", "80,0:c", "end", "begin",
                                                    "0,0:d", "end"}));
}

TEST(TextOutputTest, ClosedOutputFailsItsIoResult) {
    FakeCanvas canvas;
    PrinterTextOutput output(canvas);
    EXPECT_EQ(output.WriteLine(u"a"), kIoFileNotOpen);
    EXPECT_EQ(output.Close(), kIoFileNotOpen);
    ASSERT_EQ(output.Open(), kIoOk);
    ASSERT_EQ(output.Close(), kIoOk);
    EXPECT_EQ(output.WriteLine(u"a"), kIoFileNotOpen);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"begin", "end"}));
}

TEST(TextOutputTest, IoErrorTexts) {
    const std::pair<int, const char*> cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {103, "I/O error 103"},
        {1, "I/O error 1"},
        {-7, "I/O error -7"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(IoErrorMessage(code), text) << code;

    EXPECT_NO_THROW(CheckIoResult(kIoOk));
    try {
        CheckIoResult(kIoFileNotOpen);
        FAIL() << "no error raised";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "I/O error 103");
    }
}

}  // namespace
}  // namespace vemtra
