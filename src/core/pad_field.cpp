// SPDX-License-Identifier: GPL-3.0-or-later
// Report columns: a fixed count of characters after the point (cut, never rounded), then
// right-aligned in a fixed width or cut to it.
#include "core/pad_field.h"

namespace vemtra {

std::string PadField(std::string_view text, std::uint8_t width, std::uint8_t decimals) {
    std::string field(text);
    const std::size_t point = field.find('.');
    if (point != std::string::npos) field.resize(point + 1 + decimals, '0');
    if (field.size() < width)
        field.insert(0, width - field.size(), ' ');
    else
        field.resize(width);
    return field;
}

}  // namespace vemtra
