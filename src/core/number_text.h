// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report's number texts: general, exponent and fixed form of an extended value.
#include <string>

namespace vemtra {

// The magnitude to 18 significant digits, rounded to nearest: |v| = 0.d1d2...d18 × 10^exponent.
// Zero, negative zero and denormals give count 0 and exponent 0.
struct DecimalDigits {
    char digits[18];  // '0'..'9'
    int count;        // 18, or 0 for zero
    int exponent;
    bool negative;
};
DecimalDigits SignificantDigits(long double value);

std::string GeneralText(long double value, int precision);
std::string ExponentText(long double value, int precision, int exponentDigits);
std::string FixedText(long double value, int precision, int decimals);

}  // namespace vemtra
