// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact numbers to the 80-bit format: binary values to integers and back, with every result
// rounded once, to nearest with ties to even, from the exact value.
//
// Example: RoundRatio(2^64 + 1, 1, 0) lies halfway between 2^64 and 2^64 + 2 (the 64-bit
// significand's neighbours) and gives 2^64, the even one; RoundRatio(1, 3, 0) gives the
// 80-bit value nearest 1/3.
#include <gmpxx.h>

namespace vemtra {

// A finite value as an integer times a power of two: value = integer * 2^exponent, the
// integer odd (or zero, exponent 0). Exact.
struct ScaledInteger {
    mpz_class integer;
    long exponent = 0;
};
ScaledInteger ToScaledInteger(long double value);

// integer * 2^shift (shift may be negative: then the floor of the quotient).
mpz_class ShiftLeft(const mpz_class& integer, long shift);

// (numerator / denominator) * 2^exponent, correctly rounded; denominator != 0. Beyond the
// 80-bit range: infinity; below it: a denormal or zero.
long double RoundRatio(const mpz_class& numerator, const mpz_class& denominator, long exponent);
long double RoundRational(const mpq_class& value, long exponent = 0);

// sqrt((numerator / denominator) * 2^exponent), correctly rounded; the quotient must be >= 0.
long double RoundSqrtRatio(const mpz_class& numerator, const mpz_class& denominator, long exponent);

// The quick route of the roundings above, for loops that round thousands of quantities built
// from a few exact integers. An approximation is a binary128 value a, the quantity being about
// a * 2^scale. LeadingBits gives a in [1, 2) within a relative 2^-112 (the bits below the first
// 113 dropped). RoundApproximation and RoundSqrtApproximation take a positive normal a within a
// relative 2^-100 of the quantity and give the correctly rounded 80-bit value of the quantity or
// of its root, or false when a rounding boundary lies that close (the exact route decides then).
__extension__ typedef __float128 Quad;
Quad LeadingBits(const mpz_class& v, long& scale);  // v != 0
bool RoundApproximation(Quad approximation, long scale, long double& result);
bool RoundSqrtApproximation(Quad approximation, long scale, long double& result);

}  // namespace vemtra
