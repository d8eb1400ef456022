// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON number writer on any double: every 8 bytes of the input are one bit pattern, and
// each finite one must give the JSON library's own text, byte for byte.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "core/json_number.h"
#include "fuzz_check.h"

namespace {

std::string Library(double value) {
    char text[64];
    const char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
    return std::string(text, static_cast<std::size_t>(end - text));
}

std::string Ours(double value) {
    char text[vemtra::kJsonNumberRoom];
    const char* end = vemtra::JsonNumberChars(text, value);
    return std::string(text, static_cast<std::size_t>(end - text));
}

std::string Described(double value) {
    char bits[32];
    std::snprintf(bits, sizeof bits, "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return std::string("bits ") + bits + ": library " + Library(value) + ", ours " + Ours(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, data + at, 8);
        const double value = std::bit_cast<double>(bits);
        if (!std::isfinite(value)) continue;
        const std::string ours = Ours(value);
        FUZZ_CHECK(ours == Library(value), Described(value));
        std::string appended = "x";
        vemtra::AppendJsonNumber(appended, value);
        FUZZ_CHECK(appended == "x" + ours, Described(value));
    }
    return 0;
}
