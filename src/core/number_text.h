#pragma once
// The report's number texts: general, exponent and fixed form of an extended value. The digits
// are cut to the number of places, rounding half up; the decimal point is always ".".
//   GeneralText(3.14159265358979L, 7)   -> "3.141593"
//   GeneralText(1234567.0L, 3)          -> "1.23E6"   (more integer digits than places)
//   GeneralText(0.000012345L, 7)        -> "1.2345E-5"
//   ExponentText(-1234.5678L, 9, 0)     -> "-1.23456780E+3"
//   ExponentText(0.000123L, 7, 2)       -> "1.230000E-04"
//   FixedText(-0.0123456789L, 11, 6)    -> "-0.012346"
//   FixedText(123456789012.0L, 11, 6)   -> "1.2345678901E11"  (general form: too wide)
#include <string>

namespace vemtra {

std::string GeneralText(long double value, int precision);
std::string ExponentText(long double value, int precision, int exponentDigits);
std::string FixedText(long double value, int precision, int decimals);

}  // namespace vemtra
