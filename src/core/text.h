// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text of the editor and the results pane: one UTF-16 unit per character, as the window
// holds it. Files are 8-bit, so text read from a file only has characters up to U+00FF.
#include <optional>
#include <string>
#include <string_view>

namespace vemtra {

using Text = std::u16string;
using TextView = std::u16string_view;

// 8-bit (ISO 8859-1) bytes to text, one character per byte.
Text WidenLatin1(std::string_view bytes);

// ASCII text (number texts, report lines) to text.
inline Text WidenAscii(std::string_view ascii) {
    return WidenLatin1(ascii);
}

// A character that 8 bits cannot hold: where it stands in the text (in UTF-16 units) and its
// code point (a surrogate pair taken whole).
struct WideCharacter {
    std::size_t index;
    char32_t code;
};

// Appends text to bytes as 8-bit (ISO 8859-1) characters, one byte per character. Stops at the
// first character above U+00FF and returns it; bytes then end with the characters before it.
//   AppendLatin1(bytes, u"A\u00E4")  -> nothing;          bytes += "A\xE4"
//   AppendLatin1(bytes, u"x\u0394y") -> {1, U+0394};      bytes += "x"
//   AppendLatin1(bytes, u"\U0001F600") -> {0, U+1F600};   bytes unchanged
std::optional<WideCharacter> AppendLatin1(std::string& bytes, TextView text);

// The code as error messages name it, at least four hex digits: 0x394 -> "0394",
// 0x1F600 -> "1F600".
std::string CharacterCode(char32_t code);

// Text to bytes: every character came from one 8-bit byte (one that did not would be "?").
void AppendTextBytes(std::string& bytes, TextView text);

// 8-bit editor text (one character per byte, Latin-1) as UTF-8: "\xB5m" -> "\xC2\xB5m".
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace vemtra
