// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/escaped_text.h"

namespace vemtra {

std::string EscapeControls(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c != 0x7F) {
            shown += byte;
        } else if (c == 0) {
            shown += "\\0";
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 0xF];
        }
    }
    return shown;
}

}  // namespace vemtra
