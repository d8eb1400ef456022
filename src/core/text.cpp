// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text.h"

#include <cstdio>

namespace vemtra {

Text WidenLatin1(std::string_view bytes) {
    Text text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return text;
}

std::optional<WideCharacter> AppendLatin1(std::string& bytes, TextView text) {
    const std::size_t at = bytes.size();
    bytes.resize(at + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c <= 0xFF) {
            bytes[at + i] = static_cast<char>(c);
            continue;
        }
        bytes.resize(at + i);
        char32_t code = c;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        return WideCharacter{i, code};
    }
    return std::nullopt;
}

std::string CharacterCode(char32_t code) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(code));
    return digits;
}

void AppendTextBytes(std::string& bytes, TextView text) {
    while (const std::optional<WideCharacter> wide = AppendLatin1(bytes, text)) {
        bytes += '?';
        text.remove_prefix(wide->index + 1);
    }
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace vemtra
