// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace vemtra::cli {

// The value in C's %.20Le notation ("1.00000000000000000000e+00"): 21 significant digits,
// enough for an 80-bit value to read back exactly. Independent of the C locale.
std::string CoefficientText(long double value);

}  // namespace vemtra::cli
