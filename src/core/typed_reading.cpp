// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/typed_reading.h"

#include <utility>

#include "core/escaped_text.h"
#include "core/number_reader.h"
#include "core/platform_error.h"
#include "core/text.h"

namespace vemtra {
namespace {

TypedReading Refused(TypedReading::Kind kind, std::string words) {
    TypedReading reading;
    reading.kind = kind;
    reading.refusal = std::move(words);
    return reading;
}

}  // namespace

TypedReading ReadTypedReading(std::string_view typed) {
    const auto first = typed.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return Refused(TypedReading::Empty, "no reading");
    const std::string_view token = typed.substr(first, typed.find_last_not_of(" \t\r") + 1 - first);
    // Control bytes shown escaped, so a refusal never drives the terminal.
    const std::string quoted = "<" + EscapeControls(Latin1ToUtf8(token)) + ">";
    TypedReading reading;
    try {
        if (!ReadNumber(WidenLatin1(token), reading.value))
            return Refused(TypedReading::NotANumber, "not a number: " + quoted);
    } catch (const PlatformError& error) {
        // A magnitude beyond the extended range; anything else (no memory) is no refusal.
        if (std::string_view(error.what()) != kFloatingPointOverflow) throw;
        return Refused(TypedReading::OutOfRange, "out of range: " + quoted);
    }
    reading.kind = TypedReading::Value;
    return reading;
}

}  // namespace vemtra
