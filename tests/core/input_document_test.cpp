#include "core/input_document.h"

#include <gtest/gtest.h>

#include "core/platform_error.h"
#include "support/platform_error_assert.h"

namespace vemtra {
namespace {

using namespace std::string_literals;
using testing::ThrowsPlatformError;

struct SplitCase {
    std::string bytes;
    std::vector<std::string> lines;
    bool endsWithLineBreak;
    std::string saved;  // what a save writes back
};

TEST(SplitDocumentText, EachLineEndKindEndsOneLineAndSavingWritesCrLf) {
    const SplitCase cases[] = {
        {"", {}, false, ""},
        {"abc", {"abc"}, false, "abc"},
        {"abc\r\n", {"abc"}, true, "abc\r\n"},
        {"a\nb\nc", {"a", "b", "c"}, false, "a\r\nb\r\nc"},
        {"a\rb\rc\r", {"a", "b", "c"}, true, "a\r\nb\r\nc\r\n"},
        {"a\r\nb\r\n", {"a", "b"}, true, "a\r\nb\r\n"},
        {"a\n\rb", {"a", "", "b"}, false, "a\r\n\r\nb"},
        {"\r\n\r\n", {"", ""}, true, "\r\n\r\n"},
        {"\n", {""}, true, "\r\n"},
        {"\r", {""}, true, "\r\n"},
        {"a\r\r\nb", {"a", "", "b"}, false, "a\r\n\r\nb"},
        {"ab\0cd\r\n"s, {"ab"}, false, "ab"},
        {"ab\r\n\0cd"s, {"ab"}, true, "ab\r\n"},
        {"\0ab"s, {}, false, ""},
        {"\xE4\xFF; x\t1\n"s, {"\xE4\xFF; x\t1"}, true, "\xE4\xFF; x\t1\r\n"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        const DocumentText document = SplitDocumentText(c.bytes);
        EXPECT_EQ(document.lines, c.lines);
        EXPECT_EQ(document.endsWithLineBreak, c.endsWithLineBreak);
        EXPECT_EQ(DocumentFileBytes(document), c.saved);
    }
}

TEST(FileNames, ExtensionInFileAndResultsName) {
    struct Case {
        std::string name;
        std::string extension;
        bool isIn;
        std::string results;
    };
    const Case cases[] = {
        {"probe.IN", ".IN", true, "probe.TXT"},
        {"probe.in", ".in", true, "probe.TXT"},
        {"/data/probe.iN", ".iN", true, "/data/probe.TXT"},
        {"probe.INX", ".INX", false, "probe.TXT"},
        {"probe.CID", ".CID", false, "probe.TXT"},
        {"probe", "", false, "probe.TXT"},
        {"v1.5/probe", "", false, "v1.5/probe.TXT"},
        {"v1.in/probe", "", false, "v1.in/probe.TXT"},
        {"a.b.in", ".in", true, "a.b.TXT"},
        {"probe.", ".", false, "probe.TXT"},
        {"IN", "", false, "IN.TXT"},
        {"", "", false, ".TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExtension(c.name), c.extension);
        EXPECT_EQ(IsInFileName(c.name), c.isIn);
        EXPECT_EQ(ResultsFileName(c.name), c.results);
    }
}

struct ConvertCase {
    std::string bytes;
    std::string converted;  // the saved bytes after the conversion
    int replacedLines;
    bool rangeCheck;
};

TEST(ConvertInDocument, HeaderLinesBecomeCommentsAndStopsAtAnEmptyOne) {
    const ConvertCase cases[] = {
        {"h1\nh2\nh3\nh4\nh5\n1 2\n", ";1\r\n;2\r\n;3\r\n;4\r\n;\r\n1 2\r\n", 5, false},
        {"Xab\rY\rZ c\rW\rfifth line\r\n 3 4", ";ab\r\n;\r\n; c\r\n;\r\n;\r\n 3 4", 5, false},
        {"h1\nh2\nh3\nh4\nh5", ";1\r\n;2\r\n;3\r\n;4\r\n;", 5, false},
        {"h1\nh2\nh3\nh4\n", ";1\r\n;2\r\n;3\r\n;4\r\n;", 5, false},
        {"h1\nh2\nh3\nh4", ";1\r\n;2\r\n;3\r\n;4", 4, false},
        {"h1\nh2\nh3\nh4\n\n", ";1\r\n;2\r\n;3\r\n;4\r\n;\r\n", 5, false},
        {"h1\n\nh3\nh4\nh5\n", ";1\r\n\r\nh3\r\nh4\r\nh5\r\n", 1, true},
        {"h1\nh2\nh3\n", ";1\r\n;2\r\n;3\r\n", 3, true},
        {"h1\nh2\nh3", ";1\r\n;2\r\n;3", 3, true},
        {"\nh2\nh3\nh4\nh5\n", "\r\nh2\r\nh3\r\nh4\r\nh5\r\n", 0, true},
        {"", "", 0, true},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        DocumentText document = SplitDocumentText(c.bytes);
        int replaced = -1;
        if (c.rangeCheck) {
            EXPECT_TRUE(ThrowsPlatformError([&] { ConvertInDocument(document, replaced); },
                                            kRangeCheckError));
        } else {
            EXPECT_NO_THROW(ConvertInDocument(document, replaced));
        }
        EXPECT_EQ(DocumentFileBytes(document), c.converted);
        EXPECT_EQ(replaced, c.replacedLines);
    }
}

TEST(ConvertInDocument, LongHeaderLineIsCutToWhatTheEditorLineReadYields) {
    const std::string longLine = "H" + std::string(5000, 'x');
    DocumentText document =
        SplitDocumentText(longLine + "\n" + longLine + "\nh3\nh4\nh5\n" + longLine + "\n");
    int replaced = 0;
    ConvertInDocument(document, replaced);
    ASSERT_EQ(document.lines.size(), 6u);
    EXPECT_EQ(document.lines[0], ";" + std::string(4095, 'x'));
    EXPECT_EQ(document.lines[1], document.lines[0]);
    EXPECT_EQ(document.lines[5], longLine);  // data lines stay whole
}

}  // namespace
}  // namespace vemtra
