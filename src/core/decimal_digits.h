// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact decimal digits of an extended value, the ground every number text stands on.
//   SignificantDigits(-1234.5678L) -> digits "123456780000000000", count 18, exponent 4,
//                                     negative (|v| = 0.12345678 x 10^4)
//   SignificantDigits(0.0L)        -> count 0, exponent 0
//   ScaleDecimal(0.1L, s)          -> whole 1000000000000000000 (19 digits), scale 19, a rest
//                                     below half (0.1L is a little above 1/10)
#include <array>
#include <cstdint>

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

// The exact magnitude as an integer of 18 or 19 digits and where the fraction below it lies:
// the ground for rounding once, to any place at or above the integer's last digit.
struct ScaledDecimal {
    enum class Rest { kZero, kBelowHalf, kHalf, kAboveHalf };
    std::uint64_t whole;  // floor(|v| · 10^scale)
    int scale;
    int count;  // digits of whole: 18 or 19; 0 for zero
    Rest rest;  // |v| · 10^scale - whole against 1/2
    bool negative;
};

// Zero and negative zero give whole 0 and count 0. False for denormals, infinities, NaNs and
// magnitudes outside about 1e-37 to 3e38.
bool ScaleDecimal(long double value, ScaledDecimal& out);

// 10^0 to 10^19: every power of ten below 2^64.
inline constexpr std::array<std::uint64_t, 20> kIntegerPowersOfTen = [] {
    std::array<std::uint64_t, 20> table{};
    std::uint64_t p = 1;
    for (auto& entry : table) {
        entry = p;
        p *= 10;
    }
    return table;
}();

// value / 10^count with value % 10^count in rest, for 1 <= count <= 19, by a constant divisor for
// each count: DividedByPowerOfTen(1234567, 3, rest) gives 1234 and rest 567.
std::uint64_t DividedByPowerOfTen(std::uint64_t value, int count, std::uint64_t& rest);

// How the part of the exact value below a cut compares with half a unit of the last kept
// place.
enum class Rounding { kDown, kTie, kUp };

// whole without its `dropped` lowest digits (dropped >= 0; any number), truncated, into kept;
// returns which way the exact value rounds at that cut.
Rounding DropDigits(const ScaledDecimal& s, int dropped, std::uint64_t& kept);

}  // namespace vemtra
