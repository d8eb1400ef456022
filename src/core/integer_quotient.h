// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 80-bit value nearest a quotient of big integers n / d, from n's leading 128 bits and a
// 128-bit reciprocal of d, in integer arithmetic: four 64-bit products a quotient, where the
// double-word route takes a split product and a dozen floating-point steps. Every truncation
// lies below the exact value, by less than 16 units of the 128-bit product's last place all
// told, so the rounding is decided unless the bits below the kept 64 lie within that of the
// midpoint; then, and outside the normal range, it says false and the exact route decides.
//   const IntegerReciprocal r = ReciprocalOf(mpz_class(3));
//   Uint128 lead; long bits = n.LeadingBits(lead);      // n = 1: lead = 2^127, bits = 1
//   RoundQuotientToExtended(lead, bits, r, 0, result)   // result = 1/3 rounded to 80 bits
#include <gmpxx.h>

#include "core/extended_bits.h"
#include "core/fixed_integer.h"

namespace vemtra {

// k = floor((2^(bits + 127) - 1) / d) for d > 0 of `bits` bits: 2^127 <= k < 2^128 (d a power
// of two included), and k 2^-(bits + 127) lies below 1/d by less than a relative 2^-126.
struct IntegerReciprocal {
    Uint128 k = 0;
    long bits = 0;
};

inline IntegerReciprocal ReciprocalOf(const mpz_class& d) {
    IntegerReciprocal r;
    r.bits = static_cast<long>(mpz_sizeinbase(d.get_mpz_t(), 2));
    mpz_class k = 1;
    k <<= static_cast<mp_bitcnt_t>(r.bits + 127);
    k -= 1;
    k /= d;
    r.k = (static_cast<Uint128>(mpz_getlimbn(k.get_mpz_t(), 1)) << 64) |
          static_cast<Uint128>(mpz_getlimbn(k.get_mpz_t(), 0));
    return r;
}

// floor(a b / 2^128), exactly.
inline Uint128 HighProduct(Uint128 a, Uint128 b) {
    const auto ah = static_cast<std::uint64_t>(a >> 64), al = static_cast<std::uint64_t>(a);
    const auto bh = static_cast<std::uint64_t>(b >> 64), bl = static_cast<std::uint64_t>(b);
    const Uint128 ll = static_cast<Uint128>(al) * bl, hl = static_cast<Uint128>(ah) * bl;
    const Uint128 lh = static_cast<Uint128>(al) * bh, hh = static_cast<Uint128>(ah) * bh;
    const Uint128 middle =
        (ll >> 64) + static_cast<std::uint64_t>(hl) + static_cast<std::uint64_t>(lh);
    return hh + (hl >> 64) + (lh >> 64) + (middle >> 64);
}

// n / d * 2^exponent for n of nBits bits whose leading 128 bits (the first set one as bit 127)
// are `leading`, with the sign asked for; false when the 80-bit value is not certain from these
// bits, or not a normal one.
inline bool RoundQuotientToExtended(Uint128 leading, long nBits, const IntegerReciprocal& d,
                                    long exponent, long double& result, bool negative) {
    // n >= leading 2^(nBits - 128) and 1/d >= k 2^-(bits + 127): n / d >= top 2^(nBits - bits -
    // 127), and below (top + 5) times that (the three truncations together).
    Uint128 top = HighProduct(leading, d.k);
    long shift = 0;
    if ((top >> 127) == 0) {  // the product below 2^255: one bit more, twice the error
        top <<= 1;
        shift = 1;
    }
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63, kMargin = 16;
    const auto low = static_cast<std::uint64_t>(top);
    auto significand = static_cast<std::uint64_t>(top >> 64);
    long biased = 16383 + nBits - d.bits - shift + exponent;
    if (low > kHalf) {
        if (++significand == 0) {  // 2^64: the next binade
            significand = kHalf;
            ++biased;
        }
    } else if (low >= kHalf - kMargin) {
        return false;  // too near the midpoint to tell
    }
    if (biased < 1 || biased > 32766) return false;
    SetExtendedBits(result, significand, biased, negative);
    return true;
}

}  // namespace vemtra
