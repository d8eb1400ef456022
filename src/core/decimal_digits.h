#pragma once
// Exact decimal digits of an extended value, the ground every number text stands on.
//   SignificantDigits(-1234.5678L) -> digits "123456780000000000", count 18, exponent 4,
//                                     negative (|v| = 0.12345678 x 10^4)
//   SignificantDigits(0.0L)        -> count 0, exponent 0
namespace vemtra {

// The magnitude to 18 significant digits, rounded to nearest: |v| = 0.d1d2...d18 × 10^exponent.
// Zero, negative zero and denormals give count 0 and exponent 0.
struct DecimalDigits {
    char digits[18];  // '0'..'9'
    int count;        // 18, or 0 for zero
    int exponent;
    bool negative;
};

// A fast exact route for everyday magnitudes, SignificantDigitsByToChars for the rest.
DecimalDigits SignificantDigits(long double value);

// The 18 significant digits through the standard library's exact conversion. Slow, but
// exact over the whole range; also the yardstick for the fast route.
DecimalDigits SignificantDigitsByToChars(long double value);

}  // namespace vemtra
