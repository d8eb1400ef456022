// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vemtra {

// Fills up or cuts the decimals after the first ".", then right-aligns in (or cuts to) width.
std::string PadField(std::string_view text, std::uint8_t width, std::uint8_t decimals);

}  // namespace vemtra
