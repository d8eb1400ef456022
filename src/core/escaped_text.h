// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes from outside (file names, lines of a list) shown in a message, a CSV or a JSON field:
// control characters are written out, so that none reaches a terminal (an ESC would start an
// escape sequence there) or cuts a message short (a NUL). Everything else stays as it is.
//   the bytes a ESC [ 2 J  -> the text a\x1b[2J
//   the bytes n u l NUL    -> the text nul\0
//   the bytes a TAB b      -> the text a\x09b
#include <string>
#include <string_view>

namespace vemtra {

// NUL as \0, the other bytes below 0x20 and DEL as \x and two lower-case hex digits.
std::string EscapeControls(std::string_view bytes);

}  // namespace vemtra
