// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Approximations in two doubles, an unevaluated sum hi + lo of about 106 bits, for rounding
// thousands of quotients and roots of big integers to the 80-bit format in hardware arithmetic
// (binary128 is done in software, a few hundred cycles an operation).
//
// Each operation below is within a relative 2^-100 of the exact result of its operands (the
// double-word algorithms' error bounds are about 2^-102 and better), FromLeading within 2^-105.
// RoundToExtended only answers when the approximation lies farther than a relative 2^-80 from
// every rounding boundary of the 80-bit format (a midpoint between neighbours): a chain of a
// few dozen operations cannot move the exact value across one then, so the answer is the
// correctly rounded value of the exact quantity. Otherwise (about once in 30 000 values) it
// says false and the exact route decides.
//   DoubleWord a = FromLeading(bits);   // bits with bit 127 set: a = bits / 2^127, in [1, 2)
//   long double r;  RoundToExtended(Divide(a, b), scale, r)   // a / b * 2^scale, or false
//
// The operations are defined here, inline: a loop over thousands of points calls a dozen of
// them a point, and a call each costs as much as the arithmetic. Every value met lies within a
// few powers of two of 1, far from overflow and underflow, where the exactness of TwoSum and
// TwoProduct holds.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/fixed_integer.h"

namespace vemtra {

struct DoubleWord {
    double hi = 0, lo = 0;  // |lo| at most about an ulp of hi
};

// The 80-bit value nearest a * 2^scale (a > 0), or false near a rounding boundary and outside
// the normal range. Written in place, negated when asked: a record's field is then stored
// once and never loaded back.
bool RoundToExtended(const DoubleWord& a, long scale, long double& result, bool negative = false);
// The same for sqrt(a * 2^scale).
bool RoundSqrtToExtended(DoubleWord a, long scale, long double& result, bool negative = false);

namespace double_word {

// s + e == a + b exactly.
inline DoubleWord TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// The same for |a| >= |b|.
inline DoubleWord FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a == hi + lo with hi and lo of 26 bits each (Veltkamp's split: no fused multiply-add needed).
inline void Split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// p + e == a * b exactly (Dekker's product).
inline DoubleWord TwoProduct(double a, double b) {
    const double p = a * b;
    double ah = 0, al = 0, bh = 0, bl = 0;
    Split(a, ah, al);
    Split(b, bh, bl);
    const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

// a - b for b close to a (the high parts cancel exactly).
inline DoubleWord Difference(const DoubleWord& a, const DoubleWord& b) {
    const DoubleWord s = TwoSum(a.hi, -b.hi);
    return FastTwoSum(s.hi, s.lo + (a.lo - b.lo));
}

// 2^exponent for a normal exponent, from its bits.
inline double PowerOfTwo(int exponent) {
    const std::uint64_t bits = static_cast<std::uint64_t>(exponent + 1023) << 52;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace double_word

inline DoubleWord FromLeading(Uint128 leading) {                  // bit 127 of leading set
    const auto high = static_cast<std::uint64_t>(leading >> 75);  // 53 bits
    const auto low = static_cast<std::uint64_t>(leading >> 22) & ((1ULL << 53) - 1);  // 53 more
    // Both conversions and both scalings by a power of two are exact.
    return double_word::FastTwoSum(static_cast<double>(high) * 0x1p-52,
                                   static_cast<double>(low) * 0x1p-105);
}

inline DoubleWord Multiply(const DoubleWord& a, const DoubleWord& b) {
    DoubleWord p = double_word::TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return double_word::FastTwoSum(p.hi, p.lo);
}

inline DoubleWord Divide(const DoubleWord& a, const DoubleWord& b) {
    const double q1 = a.hi / b.hi;
    // The remainder a - b q1, nearly exact, then its quotient as the correction.
    DoubleWord bq = double_word::TwoProduct(b.hi, q1);
    bq.lo += b.lo * q1;
    const DoubleWord r = double_word::Difference(a, bq);
    return double_word::FastTwoSum(q1, r.hi / b.hi);
}

// a times a small integer or a power of two.
inline DoubleWord Times(const DoubleWord& a, double exactFactor) {
    DoubleWord p = double_word::TwoProduct(a.hi, exactFactor);
    p.lo += a.lo * exactFactor;
    return double_word::FastTwoSum(p.hi, p.lo);
}

// 1 - a with 1 - a >= 1/64.
inline DoubleWord OneMinus(const DoubleWord& a) {
    const DoubleWord s = double_word::TwoSum(1.0, -a.hi);
    return double_word::FastTwoSum(s.hi, s.lo - a.lo);
}

// sqrt(a) for a > 0: one Newton step from the double root squares its relative error 2^-53.
inline DoubleWord SquareRoot(const DoubleWord& a) {
    const double s = std::sqrt(a.hi);
    const DoubleWord square = double_word::TwoProduct(s, s);
    const double residual = ((a.hi - square.hi) - square.lo) + a.lo;
    return double_word::FastTwoSum(s, residual / (2 * s));
}

// a * 2^exponent, no underflow.
inline DoubleWord Scaled(const DoubleWord& a, int exponent) {
    const double power = double_word::PowerOfTwo(exponent);
    return {a.hi * power, a.lo * power};
}

}  // namespace vemtra
