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
#include "core/fixed_integer.h"

namespace vemtra {

struct DoubleWord {
    double hi = 0, lo = 0;  // |lo| at most about an ulp of hi
};

DoubleWord FromLeading(Uint128 leading);  // bit 127 of leading set
DoubleWord Multiply(const DoubleWord& a, const DoubleWord& b);
DoubleWord Divide(const DoubleWord& a, const DoubleWord& b);
DoubleWord Times(const DoubleWord& a, double exactFactor);  // a small integer, a power of two
DoubleWord OneMinus(const DoubleWord& a);                   // 1 - a with 1 - a >= 1/64
DoubleWord SquareRoot(const DoubleWord& a);                 // a > 0
DoubleWord Scaled(const DoubleWord& a, int exponent);       // a * 2^exponent, no underflow

// The 80-bit value nearest a * 2^scale (a > 0), or false near a rounding boundary and outside
// the normal range.
bool RoundToExtended(const DoubleWord& a, long scale, long double& result);
// The same for sqrt(a * 2^scale).
bool RoundSqrtToExtended(DoubleWord a, long scale, long double& result);

}  // namespace vemtra
