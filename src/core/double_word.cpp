// SPDX-License-Identifier: GPL-3.0-or-later
// Dekker's exact sum and product of two doubles (the product by Veltkamp's split, so no fused
// multiply-add is needed) and the classic double-word operations built on them. Every value
// met here lies within a few powers of two of 1, far from overflow and underflow, where the
// exactness of TwoSum and TwoProduct holds.
#include "core/double_word.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vemtra {
namespace {

__extension__ typedef __int128 Int128;

// s + e == a + b exactly.
DoubleWord TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// The same for |a| >= |b|.
DoubleWord FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a == hi + lo with hi and lo of 26 bits each.
void Split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// p + e == a * b exactly.
DoubleWord TwoProduct(double a, double b) {
    const double p = a * b;
    double ah = 0, al = 0, bh = 0, bl = 0;
    Split(a, ah, al);
    Split(b, bh, bl);
    const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

// a - b for b close to a (the high parts cancel exactly).
DoubleWord Difference(const DoubleWord& a, const DoubleWord& b) {
    const DoubleWord s = TwoSum(a.hi, -b.hi);
    return FastTwoSum(s.hi, s.lo + (a.lo - b.lo));
}

// 2^exponent for a normal exponent, from its bits.
double PowerOfTwo(int exponent) {
    const std::uint64_t bits = static_cast<std::uint64_t>(exponent + 1023) << 52;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A normal double as integer * 2^exponent, the integer of 53 bits with its sign; false for zero
// and subnormals.
bool IntegerParts(double value, std::int64_t& integer, int& exponent) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0) return false;
    const auto magnitude = static_cast<std::int64_t>((bits & ((std::uint64_t{1} << 52) - 1)) |
                                                     (std::uint64_t{1} << 52));
    integer = (bits >> 63) != 0 ? -magnitude : magnitude;
    exponent = biased - 1023 - 52;
    return true;
}

}  // namespace

DoubleWord FromLeading(Uint128 leading) {
    const auto high = static_cast<std::uint64_t>(leading >> 75);                      // 53 bits
    const auto low = static_cast<std::uint64_t>(leading >> 22) & ((1ULL << 53) - 1);  // 53 more
    // Both conversions and both scalings by a power of two are exact.
    return FastTwoSum(static_cast<double>(high) * 0x1p-52, static_cast<double>(low) * 0x1p-105);
}

DoubleWord Multiply(const DoubleWord& a, const DoubleWord& b) {
    DoubleWord p = TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

DoubleWord Divide(const DoubleWord& a, const DoubleWord& b) {
    const double q1 = a.hi / b.hi;
    // The remainder a - b q1, nearly exact, then its quotient as the correction.
    DoubleWord bq = TwoProduct(b.hi, q1);
    bq.lo += b.lo * q1;
    const DoubleWord r = Difference(a, bq);
    return FastTwoSum(q1, r.hi / b.hi);
}

DoubleWord Times(const DoubleWord& a, double exactFactor) {
    DoubleWord p = TwoProduct(a.hi, exactFactor);
    p.lo += a.lo * exactFactor;
    return FastTwoSum(p.hi, p.lo);
}

DoubleWord OneMinus(const DoubleWord& a) {
    const DoubleWord s = TwoSum(1.0, -a.hi);
    return FastTwoSum(s.hi, s.lo - a.lo);
}

DoubleWord SquareRoot(const DoubleWord& a) {
    // One Newton step from the double root squares its relative error 2^-53.
    const double s = std::sqrt(a.hi);
    const DoubleWord square = TwoProduct(s, s);
    const double residual = ((a.hi - square.hi) - square.lo) + a.lo;
    return FastTwoSum(s, residual / (2 * s));
}

DoubleWord Scaled(const DoubleWord& a, int exponent) {
    const double power = PowerOfTwo(exponent);
    return {a.hi * power, a.lo * power};
}

bool RoundToExtended(const DoubleWord& a, long scale, long double& result) {
    if (!(a.hi > 0) || !std::isfinite(a.hi)) return false;
    // The approximation as an integer t (at most 127 bits) times 2^(highExponent - 74).
    std::int64_t high = 0, low = 0;
    int highExponent = 0, lowExponent = 0;
    if (!IntegerParts(a.hi, high, highExponent)) return false;
    Int128 t = static_cast<Int128>(high) << 74;
    // A subnormal lo is below 2^-1022 against a hi near 1: dropped, it changes nothing.
    if (IntegerParts(a.lo, low, lowExponent)) {
        const long shift = lowExponent - highExponent + 74;  // of low against t's last bit
        if (shift > 70) return false;                        // not a normalized pair
        if (shift >= 0)
            t += static_cast<Int128>(low) << shift;
        else if (shift > -64)
            t += low >> -shift;  // floor: within one unit of 2^-126 relative
        else
            t += low < 0 ? -1 : 0;
    }
    if (t <= 0) return false;
    const auto u = static_cast<Uint128>(t);
    const auto top = static_cast<std::uint64_t>(u >> 64);  // nonzero: t is above 2^125
    const int bits = 128 - __builtin_clzll(top);
    const int dropped = bits - 64;  // 61 to 63
    const Uint128 one = 1;
    const Uint128 rest = u & ((one << dropped) - 1);
    const Uint128 half = one << (dropped - 1);
    // Relative 2^-80 of t: far beyond the approximation's error, far below a unit of the
    // 64-bit significand.
    const Uint128 guard = one << (bits - 80);
    if ((rest > half ? rest - half : half - rest) <= guard) return false;
    auto kept = static_cast<std::uint64_t>(u >> dropped);
    long exponent = highExponent - 74 + dropped + scale;  // of kept's last bit
    if (rest > half && ++kept == 0) {                     // rounded up to the next power of two
        kept = std::uint64_t{1} << 63;
        ++exponent;
    }
    if (exponent + 63 < -16300 || exponent + 63 > 16300) return false;
    // The x87 format: the 64-bit significand with its leading bit, then the biased exponent.
    const auto biased = static_cast<std::uint16_t>(exponent + 63 + 16383);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &kept, sizeof kept);
    std::memcpy(bytes + sizeof kept, &biased, sizeof biased);
    std::memcpy(&result, bytes, sizeof result);
    return true;
}

bool RoundSqrtToExtended(DoubleWord a, long scale, long double& result) {
    if (scale % 2 != 0) {  // an even power of two leaves the root exactly
        a = Times(a, 2.0);
        --scale;
    }
    if (!(a.hi > 0)) return false;
    return RoundToExtended(SquareRoot(a), scale / 2, result);
}

}  // namespace vemtra
