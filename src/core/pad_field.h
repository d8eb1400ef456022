#pragma once
// A report column from a number text.
//   PadField("37.5233", 12, 6)     -> "   37.523300"
//   PadField("18162", 12, 3)       -> "       18162"   (no point: nothing to fill)
//   PadField("3.14159", 8, 2)      -> "    3.14"       (decimals cut, never rounded)
//   PadField("-123456.789", 6, 1)  -> "-12345"         (cut to the width)
#include <cstdint>
#include <string>
#include <string_view>

namespace vemtra {

// Fills up or cuts the decimals after the first ".", then right-aligns in (or cuts to) width.
std::string PadField(std::string_view text, std::uint8_t width, std::uint8_t decimals);

}  // namespace vemtra
