// Text to 8-bit bytes: where it stops, and how the character that stopped it is named.
#include "core/text.h"

#include <gtest/gtest.h>

namespace vemtra {
namespace {

struct NarrowCase {
    const char* name;
    Text text;
    std::string bytes;                // what is appended before the stop (or all of it)
    std::optional<std::size_t> stop;  // index of the character that does not fit
    std::string code;                 // its code as messages name it
};

TEST(AppendLatin1, AppendsUpToTheFirstCharacterAbove00FF) {
    const NarrowCase cases[] = {
        {"empty", u"", "", std::nullopt, ""},
        {"ascii and latin-1", u"A \u00E4\u00FF\t", "A \xE4\xFF\t", std::nullopt, ""},
        {"greek delta", u"x\u0394y", "x", 1, "0394"},
        {"first of two", u"ab\u20AC\u0394", "ab", 2, "20AC"},
        {"just above", u"\u0100", "", 0, "0100"},
        {"surrogate pair", u"1\U0001F600", "1", 1, "1F600"},
        {"lone surrogate", u"\xD800z", "", 0, "D800"},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "kept|";
        const std::optional<WideCharacter> wide = AppendLatin1(bytes, c.text);
        EXPECT_EQ(bytes, "kept|" + c.bytes);
        ASSERT_EQ(wide.has_value(), c.stop.has_value());
        if (!wide) continue;
        EXPECT_EQ(wide->index, *c.stop);
        EXPECT_EQ(CharacterCode(wide->code), c.code);
    }
}

TEST(WidenLatin1, EveryByteIsOneCharacter) {
    EXPECT_EQ(WidenLatin1("a\xE4\xFF\x01"), Text(u"a\u00E4\u00FF\u0001"));
    std::string back;
    EXPECT_FALSE(AppendLatin1(back, WidenLatin1("a\xE4\xFF\x01")));
    EXPECT_EQ(back, "a\xE4\xFF\x01");
}

}  // namespace
}  // namespace vemtra
