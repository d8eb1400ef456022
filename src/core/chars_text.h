// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text std::to_chars(first, first + 64, value, format, precision) writes for an extended
// value, character for character, without its cost: the library's exact conversion takes a few
// microseconds a number, too slow for tables of thousands of rows. Everyday values are rounded
// from the exact scaled integer of core/decimal_digits.h; the rest (exact ties at the cut,
// denormals, infinities, more places than that integer's 18 or 19 digits) still go to the
// library.
//   ToCharsText(1234.5678L, std::chars_format::general, 6)     -> "1234.57"
//   ToCharsText(0.000012345L, std::chars_format::general, 10)  -> "1.2345e-05"
//   ToCharsText(-0.0123456789L, std::chars_format::fixed, 3)   -> "-0.012"
//   ToCharsText(-0.0001L, std::chars_format::fixed, 3)         -> "-0.000"
//   ToCharsText(6.02e23L, std::chars_format::scientific, 6)    -> "6.020000e+23"
#include <charconv>
#include <string>

namespace vemtra {

std::string ToCharsText(long double value, std::chars_format format, int precision);
// The same text appended to text (a long table then costs no string a number).
void AppendToCharsText(std::string& text, long double value, std::chars_format format,
                       int precision);
// The same text written into [first, last): its end, or null (and nothing meaningful written)
// when it does not fit.
char* WriteToCharsText(char* first, char* last, long double value, std::chars_format format,
                       int precision);

}  // namespace vemtra
