// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/quantity_units.h"

#include "core/text.h"

namespace vemtra {
namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameKey(std::string_view key, std::string_view lower) {
    if (key.size() != lower.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] + 32) : key[i];
        if (c != lower[i]) return false;
    }
    return true;
}

bool Printable8Bit(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) return false;
    }
    return true;
}

// Well-formed UTF-8 (no overlong forms or surrogates): JSON and the window take nothing else.
bool WellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned int low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

void NoteQuantityLine(std::string_view latin1Line, QuantityUnits& units) {
    if (latin1Line.empty() || latin1Line.front() != ';') return;
    const std::string_view body = latin1Line.substr(1);
    const std::size_t colon = body.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view key = Trimmed(body.substr(0, colon));
    const std::string_view value = Trimmed(body.substr(colon + 1));
    if (value.empty() || value.size() > kQuantityTextLimit || !Printable8Bit(value)) return;
    std::string* slot = nullptr;
    if (SameKey(key, "raw unit"))
        slot = &units.raw.unit;
    else if (SameKey(key, "reference unit"))
        slot = &units.reference.unit;
    else if (SameKey(key, "raw quantity"))
        slot = &units.raw.name;
    else if (SameKey(key, "reference quantity"))
        slot = &units.reference.name;
    if (slot && slot->empty()) *slot = Latin1ToUtf8(value);
}

std::string UnitRefusal(std::string_view utf8) {
    if (utf8.size() > kQuantityTextLimit)
        return "a unit of at most " + std::to_string(kQuantityTextLimit) + " bytes";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return "a unit without control characters";
    }
    if (!WellFormedUtf8(utf8)) return "a unit in UTF-8";
    return {};
}

std::string Suffixed(const std::string& number, const std::string& unit) {
    return unit.empty() ? number : number + " " + unit;
}

std::string QuantityTitle(const Quantity& quantity, const std::string& fallback) {
    std::string title = quantity.name.empty() ? fallback : quantity.name;
    if (!quantity.unit.empty()) title.append(" (").append(quantity.unit).append(")");
    return title;
}

}  // namespace vemtra
