// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's compact lines hold what the document rules give, IN conversion included.
#include "core/compact_document.h"

#include <gtest/gtest.h>

#include "core/escaped_text.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

using namespace std::string_literals;

std::vector<std::string> Lines(const CompactDocument& document) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < document.size(); ++i) lines.emplace_back(document.line(i));
    return lines;
}

TEST(CompactDocument, SameLinesAsTheDocumentRules) {
    const std::string cases[] = {
        "",
        "\n",
        "\r\n",
        "a",
        "a\r\nb",
        "a\rb\r",
        "\n\n\n",
        "a\r\r\nb",
        "x\0y\nz"s,
        "H1\nH2\nH3",
        "H1\nH2\n\nH4\n",
        "H1\r\nH2\r\nH3\r\nH4\r\n1 2\r\n",
        "H1\nH2\nH3\nH4\n",
        "H1\nH2\nH3\nH4",
        "H1\nH2\nH3\nH4\nx\n1 2\n3 4",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(EscapeControls(bytes));
        EXPECT_EQ(Lines(CompactDocument::FromBytes(bytes)), SplitDocumentText(bytes).lines);

        DocumentText expected = SplitDocumentText(bytes);
        int expectedReplaced = 0;
        std::string expectedError;
        try {
            ConvertInDocument(expected, expectedReplaced);
        } catch (const PlatformError& error) {
            expectedError = error.what();
        }
        CompactDocument converted = CompactDocument::FromBytes(bytes);
        int replaced = 0;
        std::string error;
        try {
            converted.ConvertIn(replaced);
        } catch (const PlatformError& e) {
            error = e.what();
        }
        EXPECT_EQ(Lines(converted), expected.lines);
        EXPECT_EQ(replaced, expectedReplaced);
        EXPECT_EQ(error, expectedError);
    }
}

TEST(EscapeControls, ShowsControlCharactersAndKeepsTheRest) {
    EXPECT_EQ(EscapeControls("a\x1b[2Jb"), "a\\x1b[2Jb");
    EXPECT_EQ(EscapeControls("nul\0end"s), "nul\\0end");
    EXPECT_EQ(EscapeControls("\t\r\n\x7f"), "\\x09\\x0d\\x0a\\x7f");
    EXPECT_EQ(EscapeControls("\xc2\xb5m \\ \xff"), "\xc2\xb5m \\ \xff");
}

}  // namespace
}  // namespace vemtra
