// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Integers of a width chosen once for a whole loop over thousands of points, in two's
// complement modulo 2^(64 words). A result is exact whenever its true value lies within
// [-2^(64 words - 1), 2^(64 words - 1)), whatever the intermediate values did: the arithmetic is
// modular. So the caller picks the width from a bound on the results (WordsFor) and then pays
// no allocation and no size bookkeeping per operation, unlike GMP's integers.
//   FixedInteger v(2);  v.Assign(mpz_class(-5));
//   v.MultiplyAdd(FactorOf(6.0L, 0), c);          // v = -30 + c
//   v.IsNegative(), v.IsZero(), v.ToMpz(out)      // the exact value back
#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/extended_bits.h"

namespace vemtra {

__extension__ typedef unsigned __int128 Uint128;
__extension__ typedef __int128 Int128;

// Up to 3072 bits: wider values take GMP's integers.
constexpr int kMaxFixedWords = 48;

// A binary value as +-significand * 2^shift over a common exponent (shift >= 0). Sixteen bytes:
// a table of thousands of them is the cheapest form of the points as integers.
struct BinaryFactor {
    std::uint64_t significand = 0;
    int shift = 0;  // below 2^15 + 2^14 for any two exponents of the extended format
    bool negative = false;
};
// Throws PlatformError for the invalid operation a value that is not finite would have been.
[[noreturn, gnu::cold]] void RaiseNotFinite();

// value = +-significand * 2^(shift + common); common at most the exponent of value's lowest set
// bit (ScalePoints's ex or ey). Throws PlatformError for a value that is not finite. Inline:
// thousands of points take it twice each.
inline BinaryFactor FactorOf(long double value, long common) {
    const ExtendedBits bits = ExtendedBitsOf(value);
    if (bits.biased == kExtendedNotFinite) RaiseNotFinite();
    const std::uint64_t significand = bits.significand;
    const long biased = bits.biased;
    BinaryFactor factor;
    if (significand == 0) return factor;
    const long last = (biased == 0 ? 1 : biased) - 16383 - 63;  // weight of the last bit
    const int zeros = __builtin_ctzll(significand);
    factor.significand = significand >> zeros;
    factor.shift = static_cast<int>(last + zeros - common);
    factor.negative = bits.negative;
    // A value that fits one word is taken whole: no shift in each multiplication.
    if (factor.shift < 64 && factor.shift + 64 - __builtin_clzll(factor.significand) <= 64) {
        factor.significand <<= factor.shift;
        factor.shift = 0;
    }
    return factor;
}

// The same for an integer whose bits from the lowest set one span at most 64 (as every value
// ScalePoints makes does); false otherwise.
bool FactorOf(const mpz_class& value, BinaryFactor& factor);

// The same integer in GMP's form, for the exact routes.
void IntegerOf(const BinaryFactor& factor, mpz_class& out);

// Words that hold every integer of at most `bits` bits with its sign; 0 when more than
// kMaxFixedWords would be needed.
int WordsFor(long bits);

class FixedInteger {
  public:
    explicit FixedInteger(int words = 1) : size_(words) { words_.fill(0); }
    // Only the words in use are copied.
    FixedInteger(const FixedInteger& other) : size_(other.size_) { CopyWords(other); }
    FixedInteger& operator=(const FixedInteger& other) {
        size_ = other.size_;
        CopyWords(other);
        return *this;
    }

    // The value modulo 2^(64 words).
    void Assign(const mpz_class& value);
    void AssignFactor(const BinaryFactor& factor);  // exact when it fits
    void Assign(Int128 value);                      // exact when it fits
    // this = this * factor + addend (addend of the same width).
    void MultiplyAdd(const BinaryFactor& factor, const FixedInteger& addend);
    // this = sum coefficients[k] x^k (all of this width; at least one), by Horner's rule.
    void Horner(const std::vector<FixedInteger>& coefficients, const BinaryFactor& x);
    void Multiply(const BinaryFactor& factor);
    void Add(const FixedInteger& other);       // this = this + other
    void Subtract(const FixedInteger& other);  // this = this - other
    void Negate();

    bool IsNegative() const { return (words_[static_cast<std::size_t>(size_ - 1)] >> 63) != 0; }
    bool IsZero() const;
    // |this| > magnitude, for a magnitude >= 0 of the same width: the sign of magnitude - this
    // or magnitude + this, so no negation and no copy.
    bool ExceedsMagnitude(const FixedInteger& magnitude) const;
    // The value taken as a signed integer of this width.
    void ToMpz(mpz_class& out) const;

    // |value| (not the most negative one): its bit length, returned (0 for zero), and its
    // leading 128 bits in `leading`, the first set bit as bit 127 (the bits below dropped).
    long LeadingBits(Uint128& leading) const;

    int Words() const { return size_; }

  private:
    void Magnitude(std::uint64_t* out) const;  // size_ words of |value|
    void CopyWords(const FixedInteger& other) {
        for (int i = 0; i < size_; ++i)
            words_[static_cast<std::size_t>(i)] = other.words_[static_cast<std::size_t>(i)];
    }

    std::array<std::uint64_t, kMaxFixedWords> words_;  // the first size_ in use
    int size_;
};

}  // namespace vemtra
