// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every fuzz target shares: a property check that stops the run with its context (so the
// input becomes a crash artifact), text helpers, the split of the bytes into arguments and the
// C locale for the reference reader.
#include <locale.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace vemtra::fuzz {

[[noreturn]] inline void PropertyFailed(const char* condition, const char* file, int line,
                                        const std::string& context) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n%s\n", file, line, condition,
                 context.c_str());
    std::abort();
}

#define FUZZ_CHECK(condition, context)                                                 \
    do {                                                                               \
        if (!(condition))                                                              \
            ::vemtra::fuzz::PropertyFailed(#condition, __FILE__, __LINE__, (context)); \
    } while (0)

// Text as the editor could hold it: one character per byte, except that 0xFE and 0xFF stand
// for two digits of other scripts (fullwidth and Arabic-Indic zero), so that characters above
// U+00FF and look-alike digits are in reach of every target.
inline Text FuzzText(std::string_view bytes) {
    Text text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text.push_back(b == 0xFE ? u'\uFF10' : b == 0xFF ? u'\u0660' : static_cast<char16_t>(b));
    }
    return text;
}

// The fuzzer's bytes as a command line: arguments split at NUL bytes; no bytes, no arguments.
//   "--order\0" "3" -> {"--order", "3"};  "" -> {}
inline std::vector<std::string> SplitAtNul(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    if (size == 0) return args;
    args.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    return args;
}

// Printable for a failure message: ASCII as is, everything else as \x{..}.
inline std::string Shown(std::u16string_view text) {
    std::string shown;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "\\x{%X}", static_cast<unsigned>(c));
            shown += code;
        }
    }
    return shown;
}
inline std::string Shown(std::string_view bytes) {
    return Shown(WidenLatin1(bytes));
}

inline std::string Bits(long double value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg [%02x%02x %02x%02x%02x%02x%02x%02x%02x%02x]", value,
                  bytes[9], bytes[8], bytes[7], bytes[6], bytes[5], bytes[4], bytes[3], bytes[2],
                  bytes[1], bytes[0]);
    return text;
}

// Same value and same sign of zero: the 80 bits that matter.
inline bool SameBits(long double a, long double b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    for (int i = 0; i < 10; ++i)
        if (pa[i] != pb[i]) return false;
    return true;
}

inline locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Correctly rounded reading of an ASCII decimal (the C library's, independent of ours).
inline long double ReferenceRead(const std::string& ascii) {
    return strtold_l(ascii.c_str(), nullptr, CLocale());
}

}  // namespace vemtra::fuzz
