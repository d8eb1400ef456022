// SPDX-License-Identifier: GPL-3.0-or-later
// Units and quantity names from any input lines and any unit given on the command line.
// Properties: reading never throws; every name or unit taken from a comment line came from a
// line that starts with ';', holds no control character and is 8-bit text made UTF-8 (each
// byte from 0x80 is one two-byte sequence C2/C3 + 80..BF), at most twice the 64-byte limit;
// a unit the user gives is taken only when short, free of control characters, and strict
// UTF-8 by the JSON library's own check.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/quantity_units.h"
#include "fuzz_check.h"

namespace {

bool TwoByteLatin1(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (byte < 0x80) continue;
        if ((byte != 0xC2 && byte != 0xC3) || i + 1 == text.size()) return false;
        const auto next = static_cast<unsigned char>(text[++i]);
        if (next < 0x80 || next > 0xBF) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string context = "input " + vemtra::fuzz::Shown(bytes.substr(0, 200));
    vemtra::QuantityUnits units;
    bool anyComment = false;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        anyComment = anyComment || (!line.empty() && line.front() == ';');
        vemtra::NoteQuantityLine(line, units);
        start = end + 1;
    }
    for (const std::string* text :
         {&units.raw.name, &units.raw.unit, &units.reference.name, &units.reference.unit}) {
        if (text->empty()) continue;
        FUZZ_CHECK(anyComment, context + " a unit without a comment line");
        FUZZ_CHECK(text->size() <= 2 * vemtra::kQuantityTextLimit, context + " too long");
        FUZZ_CHECK(TwoByteLatin1(*text), context + " not 8-bit text as UTF-8");
    }

    const std::string given(bytes.substr(0, 80));
    if (vemtra::UnitRefusal(given).empty()) {
        FUZZ_CHECK(given.size() <= vemtra::kQuantityTextLimit, context + " long unit taken");
        for (const char c : given)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                       context + " control character taken");
        try {
            (void)nlohmann::json(given).dump();
        } catch (const nlohmann::json::exception&) {
            FUZZ_CHECK(false, context + " a unit that is not UTF-8 was taken");
        }
    }
    return 0;
}
