// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number texts of every output beside the report (the report writes its numbers with
// number_text.h): the evidence, the formats, the windows' labels, the self-test. Each is the
// C library's printf form in the "C" locale, written without looking at the locale, so a
// German desktop still gets "." decimals. Examples, one a line:
//   SignificantText(0.1L, 10)          -> "0.1"                        (%.10Lg)
//   SignificantText(1234567.891L, 4)   -> "1.235e+06"
//   SignificantText(-0.000012345L, 3)  -> "-1.23e-05"
//   SignificantText(2.0L, 6)           -> "2"
//   ScientificText(0.00123456789L, 6)  -> "1.234568e-03"               (%.6Le)
//   ScientificText(-1e300L, 3)         -> "-1.000e+300"
//   DecimalsText(-0.5L, 3)             -> "-0.500"                     (%.3Lf)
//   DecimalsText(0.98765432L, 6)       -> "0.987654"
//   Exponent21(1.5L)                   -> "1.50000000000000000000e+00" (%.20Le)
//   Exponent21(1.0L - 0x1p-63L)        -> "9.99999999999999999892e-01"
//   RoundTripText(0.1L)                -> "0.1"
//   RoundTripText(1.0L - 0x1p-64L)     -> "0.99999999999999999995"
//   RoundTripText(0.1)                 -> "0.1"                        (the double 0.1)
//   RoundTripText(1e300L)              -> "1e+300"
//   SignificantText(inf, 6)            -> "inf"    (and "-inf", "nan" in every form)
#include <string>

namespace vemtra {

// digits significant digits, trailing zeros dropped, an exponent only where %g takes one.
std::string SignificantText(long double value, int digits);

// One digit, the point, decimals digits and an exponent of at least two digits.
std::string ScientificText(long double value, int decimals);

// Plain notation with decimals digits after the point.
std::string DecimalsText(long double value, int decimals);

// The same three texts appended to text, for tables of thousands of numbers.
void AppendSignificantText(std::string& text, long double value, int digits);
void AppendScientificText(std::string& text, long double value, int decimals);
void AppendDecimalsText(std::string& text, long double value, int decimals);
// And written into [first, last): the end, or null when the text does not fit (a row built in
// a small buffer then takes the appending form instead).
char* WriteSignificantText(char* first, char* last, long double value, int digits);
char* WriteScientificText(char* first, char* last, long double value, int decimals);
char* WriteDecimalsText(char* first, char* last, long double value, int decimals);

// 21 significant digits: enough for an 80-bit value to read back exactly.
std::string Exponent21(long double value);

// The shortest text that reads back (strtold in the "C" locale) as exactly this 80-bit value.
std::string RoundTripText(long double value);

// The same for a double (what JSON numbers and the C header's double form hold).
std::string RoundTripText(double value);

}  // namespace vemtra
