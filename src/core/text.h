// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text of the editor and the results pane: one UTF-16 unit per character, as the window
// holds it. Files are 8-bit, so text read from a file only has characters up to U+00FF.
#include <string>
#include <string_view>

namespace vemtra {

using Text = std::u16string;
using TextView = std::u16string_view;

// 8-bit (ISO 8859-1) bytes to text, one character per byte.
Text WidenLatin1(std::string_view bytes);

// Text to 8-bit bytes; false (and out untouched) when a character is above U+00FF.
bool NarrowLatin1(TextView text, std::string& out);

// ASCII text (number texts, report lines) to text.
inline Text WidenAscii(std::string_view ascii) {
    return WidenLatin1(ascii);
}

}  // namespace vemtra
