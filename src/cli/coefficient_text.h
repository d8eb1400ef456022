// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace vemtra::cli {

// The value in C's %.20Le notation ("1.00000000000000000000e+00"): 21 significant digits,
// enough for an 80-bit value to read back exactly. Independent of the C locale.
std::string CoefficientText(long double value);

// The shortest text that reads back (strtold in the "C" locale) as exactly this 80-bit value:
// 0.1L -> "0.1", 1.0L - 0x1p-64L -> "0.99999999999999999995". Independent of the C locale.
std::string RoundTripText(long double value);

// The same for the nearest double (what JSON numbers and the C header's double form hold).
std::string RoundTripText(double value);

}  // namespace vemtra::cli
