// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quantities and units of a calibration's two columns, from the input's comment lines or
// the command line, shown on axes, in the evidence text, JSON and exports. No unit, no suffix.
// Comment lines name them as "; Key : value", the key in any case; the first line naming a key
// wins; the value is taken as the editor holds it (8-bit) and kept as UTF-8:
//   "; Raw unit : mV"                -> raw.unit "mV"
//   ";reference UNIT: \xB0C"         -> reference.unit "\xC2\xB0C" (degree Celsius)
//   "; Reference quantity : temperature" -> reference.name "temperature"
//   "; Raw unit : m\x01V"            -> ignored (a control character)
//   Suffixed("0.25", "mV") -> "0.25 mV";  Suffixed("0.25", "") -> "0.25"
#include <string>
#include <string_view>

namespace vemtra {

// A name or unit longer than this is not a unit: the line is ignored.
inline constexpr std::size_t kQuantityTextLimit = 64;

struct Quantity {
    std::string name;  // UTF-8; empty when not given
    std::string unit;  // UTF-8; empty when not given
};

struct QuantityUnits {
    Quantity raw, reference;
};

// One line of the input, as the editor holds it; fills what it names and is still empty.
void NoteQuantityLine(std::string_view latin1Line, QuantityUnits& units);

// A unit given by the user (UTF-8): "" when fit, else why not.
std::string UnitRefusal(std::string_view utf8);

std::string Suffixed(const std::string& number, const std::string& unit);

// An axis or column title: "Reference value" -> "temperature (\xC2\xB0C)" when named, else the
// fallback with the unit: "Reference value (\xC2\xB0C)", or the fallback alone.
std::string QuantityTitle(const Quantity& quantity, const std::string& fallback);

}  // namespace vemtra
