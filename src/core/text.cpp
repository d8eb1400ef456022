// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text.h"

namespace vemtra {

Text WidenLatin1(std::string_view bytes) {
    Text text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return text;
}

bool NarrowLatin1(TextView text, std::string& out) {
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] > 0xFF) return false;
        bytes[i] = static_cast<char>(text[i]);
    }
    out = std::move(bytes);
    return true;
}

}  // namespace vemtra
