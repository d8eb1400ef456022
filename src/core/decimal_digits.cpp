// SPDX-License-Identifier: GPL-3.0-or-later
// 18 significant digits of an extended value, exact and rounded to nearest with ties to even.
//
// A report converts tens of thousands of numbers and the standard library's exact conversion
// is too slow for that, so everyday magnitudes (about 1e-37 to 1e38) go a faster exact way:
// the value m·2^E is scaled by 10^q into an integer of 18 or 19 digits with plain integer
// arithmetic (m·5^q in three 64-bit words, then a shift; or a 128-bit division), keeping
// track of the dropped fraction for the rounding. Everything else goes to std::to_chars.
// The integer and its fraction are handed out too, so that a text rounds once, straight to
// its own places.
#include "core/decimal_digits.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "core/digit_pairs.h"

namespace vemtra {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the digit generation expects the x87 extended format");

__extension__ typedef unsigned __int128 U128;

constexpr int kCount = 18;
constexpr std::uint64_t kTen17 = 100000000000000000ULL;
constexpr std::uint64_t kTen18 = 10 * kTen17;

// 5^0 to 5^55: the largest powers of five that fit in 128 bits.
constexpr int kMaxPow5 = 55;
constexpr std::array<U128, kMaxPow5 + 1> kPow5 = [] {
    std::array<U128, kMaxPow5 + 1> table{};
    U128 p = 1;
    for (auto& entry : table) {
        entry = p;
        p *= 5;
    }
    return table;
}();

using Tail = ScaledDecimal::Rest;

struct Scaled {
    std::uint64_t whole;  // floor(|v| · 10^q)
    Tail tail;
};

struct Parts {
    std::uint64_t significand;
    int biased;  // biased binary exponent, 0 for zero and denormals, 0x7FFF for Inf/NaN
    bool negative;
};

Parts Split(long double value) {
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &value, sizeof raw);
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, raw, 8);
    std::memcpy(&signAndExponent, raw + 8, 2);
    return {significand, signAndExponent & 0x7FFF, (signAndExponent & 0x8000) != 0};
}

// floor(x · log10 2) for the small |x| used here.
constexpr int FloorLog10Pow2(int x) {
    return (x * 78913) >> 18;
}

Scaled DivideRounding(U128 numerator, U128 divisor) {
    const U128 rest = numerator % divisor;
    const U128 other = divisor - rest;
    const Tail tail = rest == 0       ? Tail::kZero
                      : rest < other  ? Tail::kBelowHalf
                      : rest == other ? Tail::kHalf
                                      : Tail::kAboveHalf;
    return {static_cast<std::uint64_t>(numerator / divisor), tail};
}

// floor(m · 5^q / 2^shift) with 1 <= shift and a quotient below 2^64.
Scaled MultiplyShifting(std::uint64_t m, int q, int shift) {
    const U128 p = kPow5[q];
    const U128 low = static_cast<U128>(m) * static_cast<std::uint64_t>(p);
    const U128 high = static_cast<U128>(m) * static_cast<std::uint64_t>(p >> 64) + (low >> 64);
    const std::uint64_t word[4] = {static_cast<std::uint64_t>(low),
                                   static_cast<std::uint64_t>(high),
                                   static_cast<std::uint64_t>(high >> 64), 0};
    const int w = shift / 64, b = shift % 64;
    std::uint64_t whole = word[w] >> b;
    if (b != 0) whole |= word[w + 1] << (64 - b);

    const int halfBit = shift - 1;
    const int hw = halfBit / 64, hb = halfBit % 64;
    const bool half = (word[hw] >> hb) & 1;
    bool below = (word[hw] & ((std::uint64_t{1} << hb) - 1)) != 0;
    for (int i = 0; i < hw; ++i) below = below || word[i] != 0;
    const Tail tail =
        !half ? (below ? Tail::kBelowHalf : Tail::kZero) : (below ? Tail::kAboveHalf : Tail::kHalf);
    return {whole, tail};
}

// Two halves of nine digits, two digits per step: the 64-bit divisions are the slow part.
void WriteDigits(std::uint64_t value, char* digits) {
    const auto high = static_cast<std::uint32_t>(value / 1000000000);
    const auto low = static_cast<std::uint32_t>(value % 1000000000);
    for (std::uint32_t part : {high, low}) {
        digits[8] = static_cast<char>('0' + part % 10);
        part /= 10;
        for (int i = 6; i >= 0; i -= 2) {
            std::memcpy(digits + i, kDigitPairs + 2 * (part % 100), 2);
            part /= 100;
        }
        digits += 9;
    }
}

// |v| · 10^q as an integer and its fraction, by integer arithmetic; false outside the fast
// range.
bool Scale(const Parts& parts, ScaledDecimal& out) {
    if ((parts.significand >> 63) == 0) return false;  // unnormal encodings: leave to the library
    const int binaryExponent = parts.biased - 16383 - 63;   // |v| = m · 2^binaryExponent
    const int e = FloorLog10Pow2(63 + binaryExponent) + 1;  // the true e is this or one more
    const int q = kCount - e;                               // m·2^E·10^q is in [1e17, 1e19)
    if (binaryExponent > 63 || q > kMaxPow5) return false;

    Scaled s;
    if (q >= 0) {
        // |v| < 1e18, so E < 0: m·5^q / 2^(-E-q). The shift is at least 1: for q = 0 it is -E,
        // and for q > 0 m·5^q is above 1e19 while the quotient stays below it.
        s = MultiplyShifting(parts.significand, q, -binaryExponent - q);
    } else {
        // 1e18 and above: the value times 2^E (or the power of ten times 2^-E) fits in 128 bits.
        U128 numerator = parts.significand;
        U128 divisor = 1;
        for (int i = 0; i < -q; ++i) divisor *= 10;
        if (binaryExponent >= 0)
            numerator <<= binaryExponent;
        else
            divisor <<= -binaryExponent;
        s = DivideRounding(numerator, divisor);
    }
    out = {s.whole, q, s.whole >= kTen18 ? kCount + 1 : kCount, s.tail, parts.negative};
    return true;
}

// The 18 digits of a normal value by integer arithmetic, ties to even; false outside the fast
// range.
bool FastDigits(const Parts& parts, DecimalDigits& out) {
    ScaledDecimal s;
    if (!Scale(parts, s)) return false;
    std::uint64_t whole = 0;
    const Rounding rounding = DropDigits(s, s.count - kCount, whole);
    if (rounding == Rounding::kUp || (rounding == Rounding::kTie && (whole & 1) != 0)) ++whole;
    int e = s.count - s.scale;
    if (whole == kTen18) {
        whole = kTen17;
        ++e;
    }
    WriteDigits(whole, out.digits);
    out.count = kCount;
    out.exponent = e;
    return true;
}

// value / 10^k and the remainder, 1 <= k <= 19: a constant divisor for each k, so a multiply
// and a shift instead of a division instruction (tens of cycles, thousands of numbers).
template <int k>
std::uint64_t DivideByPowerOfTen(std::uint64_t value, std::uint64_t& rest) {
    constexpr std::uint64_t unit = kIntegerPowersOfTen[k];
    rest = value % unit;
    return value / unit;
}

using Divider = std::uint64_t (*)(std::uint64_t, std::uint64_t&);

template <int... k>
constexpr std::array<Divider, sizeof...(k)> Dividers(std::integer_sequence<int, k...>) {
    return {&DivideByPowerOfTen<k + 1>...};
}

constexpr std::array<Divider, 19> kDividers = Dividers(std::make_integer_sequence<int, 19>{});

}  // namespace

std::uint64_t DividedByPowerOfTen(std::uint64_t value, int count, std::uint64_t& rest) {
    return kDividers[static_cast<std::size_t>(count - 1)](value, rest);
}

DecimalDigits SignificantDigitsByToChars(long double value) {
    DecimalDigits out{};
    const Parts parts = Split(value);
    if (parts.biased == 0 || parts.biased == 0x7FFF) return out;
    out.negative = parts.negative;
    // "d.ddddddddddddddddde+x": the exact value rounded to nearest, ties to even.
    char text[64];
    const long double magnitude = parts.negative ? -value : value;
    const auto result =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 17);
    out.digits[0] = text[0];
    std::memcpy(out.digits + 1, text + 2, kCount - 1);
    int exponent = 0;
    std::from_chars(text + kCount + 3, result.ptr, exponent);  // skips "e" and the sign
    out.exponent = (text[kCount + 2] == '-' ? -exponent : exponent) + 1;
    out.count = kCount;
    return out;
}

DecimalDigits SignificantDigits(long double value) {
    const Parts parts = Split(value);
    DecimalDigits out{};
    // Zero, denormals, infinities and NaNs have no digits.
    if (parts.biased == 0 || parts.biased == 0x7FFF) return out;
    out.negative = parts.negative;
    if (FastDigits(parts, out)) return out;
    return SignificantDigitsByToChars(value);
}

bool ScaleDecimal(long double value, ScaledDecimal& out) {
    const Parts parts = Split(value);
    if (parts.biased == 0 && parts.significand == 0) {
        out = {0, 0, 0, Tail::kZero, parts.negative};
        return true;
    }
    if (parts.biased == 0 || parts.biased == 0x7FFF) return false;
    return Scale(parts, out);
}

Rounding DropDigits(const ScaledDecimal& s, int dropped, std::uint64_t& kept) {
    if (dropped == 0) {
        kept = s.whole;
        return s.rest == Tail::kHalf        ? Rounding::kTie
               : s.rest == Tail::kAboveHalf ? Rounding::kUp
                                            : Rounding::kDown;
    }
    // whole < 10^19 is below half of 10^20 and of every larger unit.
    if (dropped >= static_cast<int>(kIntegerPowersOfTen.size())) {
        kept = 0;
        return Rounding::kDown;
    }
    const std::uint64_t unit = kIntegerPowersOfTen[dropped];
    std::uint64_t rest = 0;
    kept = DividedByPowerOfTen(s.whole, dropped, rest);
    const std::uint64_t half = unit / 2;
    // rest + fraction against half: the fraction below 1 only matters when rest is the half.
    if (rest != half) return rest < half ? Rounding::kDown : Rounding::kUp;
    return s.rest == Tail::kZero ? Rounding::kTie : Rounding::kUp;
}

}  // namespace vemtra
