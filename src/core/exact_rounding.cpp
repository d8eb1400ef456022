// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exact_rounding.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr long kSignificandBits = 64;
// The weight of a denormal's last bit: 2^-16445.
constexpr long kLowestBitExponent = -16445;
constexpr long kHighestExponent = 16384;  // values from 2^16384 up overflow

long BitLength(const mpz_class& value) {
    return value == 0 ? 0 : static_cast<long>(mpz_sizeinbase(value.get_mpz_t(), 2));
}

// (floor + f) * 2^exponent with 0 <= f < 1 and f > 0 exactly when inexact, rounded to the
// 80-bit format. floor > 0 carries at least two bits beyond the significand.
long double RoundFloor(const mpz_class& floor, bool inexact, long exponent) {
    const long bits = BitLength(floor);
    long lowest = exponent + bits - kSignificandBits;
    if (lowest < kLowestBitExponent) lowest = kLowestBitExponent;
    const long shift = lowest - exponent;  // >= 2 by the caller's choice of floor
    thread_local mpz_class kept;
    mpz_fdiv_q_2exp(kept.get_mpz_t(), floor.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    // The first bit dropped decides, the ones below it (and the fraction) break a tie.
    const auto roundBit = static_cast<mp_bitcnt_t>(shift - 1);
    const bool half = mpz_tstbit(floor.get_mpz_t(), roundBit) != 0;
    const bool below = inexact || mpz_scan1(floor.get_mpz_t(), 0) < roundBit;
    if (half && (below || mpz_odd_p(kept.get_mpz_t())))
        mpz_add_ui(kept.get_mpz_t(), kept.get_mpz_t(), 1);
    if (BitLength(kept) > kSignificandBits) {  // rounded up to the next power of two
        mpz_fdiv_q_2exp(kept.get_mpz_t(), kept.get_mpz_t(), 1);
        ++lowest;
    }
    if (lowest + BitLength(kept) > kHighestExponent)
        return std::numeric_limits<long double>::infinity();
    const auto significand = static_cast<std::uint64_t>(mpz_get_ui(kept.get_mpz_t()));
    // Representable: at most 64 bits above the lowest bit weight; no second rounding.
    return std::ldexp(static_cast<long double>(significand), static_cast<int>(lowest));
}

// floor(|n| * 2^shift / |d|) into quotient; true when the division left a remainder.
bool ScaledQuotient(const mpz_class& n, const mpz_class& d, long shift, mpz_class& quotient) {
    thread_local mpz_class scaledN, scaledD, remainder;
    mpz_abs(scaledN.get_mpz_t(), n.get_mpz_t());
    mpz_abs(scaledD.get_mpz_t(), d.get_mpz_t());
    if (shift >= 0)
        mpz_mul_2exp(scaledN.get_mpz_t(), scaledN.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    else
        mpz_mul_2exp(scaledD.get_mpz_t(), scaledD.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), scaledN.get_mpz_t(),
                scaledD.get_mpz_t());
    return remainder != 0;
}

// A quick answer for the common case: the quotient to 113 bits in binary128 arithmetic, from
// the leading 113 bits of each operand, is within a relative 2^-109 of the exact quotient (two
// truncations and one division; a root adds one Newton step from the 64-bit root). When no
// rounding boundary of the 80-bit format (a midpoint between neighbours) lies that close, the
// nearest 80-bit value of the approximation is the one of the exact value; otherwise the exact
// route decides. So the answer is always the exact route's.
__extension__ typedef unsigned __int128 Bits128;
constexpr int kQuadFraction = 112;  // fraction bits of binary128
constexpr Bits128 kQuadOne = Bits128{16383} << kQuadFraction;
constexpr Bits128 kFractionMask = (Bits128{1} << kQuadFraction) - 1;
// Bits of a 113-bit significand below the 64 the 80-bit format keeps, and how close to their
// half (the midpoint) the approximation may come: the error is at most 16 of its last units.
constexpr int kDroppedBits = 113 - 64;
constexpr std::uint64_t kDroppedHalf = std::uint64_t{1} << (kDroppedBits - 1);
constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
constexpr std::uint64_t kGuard = std::uint64_t{1} << 14;

// The first 113 bits of |v| (the rest dropped) as a value in [1, 2): |v| ~ leading * 2^scale.
Quad Leading(const mpz_class& v, long& scale) {
    const mpz_srcptr z = v.get_mpz_t();
    const long limbs = static_cast<long>(mpz_size(z));
    const long bits = static_cast<long>(mpz_sizeinbase(z, 2));
    auto limb = [&](long i) {
        return i >= 0 ? static_cast<Bits128>(mpz_getlimbn(z, i)) : Bits128{0};
    };
    const long top = limbs - 1;
    const long topBits = bits - 64 * top;  // 1..64 bits in the highest limb
    const Bits128 high = (limb(top) << 64) | limb(top - 1);
    Bits128 leading;
    if (bits <= 113) {
        leading = (limbs >= 2 ? high : limb(0)) << (113 - bits);
    } else if (topBits + 64 >= 113) {
        leading = high >> (topBits + 64 - 113);
    } else {  // the highest two limbs hold fewer than 113 bits: the rest from the third
        const long more = 113 - 64 - topBits;
        leading = (high << more) | (limb(top - 2) >> (64 - more));
    }
    scale = bits - 1;
    const Bits128 encoded = kQuadOne | (leading & kFractionMask);
    Quad value;
    std::memcpy(&value, &encoded, sizeof value);
    return value;
}

// The 80-bit value nearest approximation * 2^scale (approximation positive and normal), when
// every value within the tolerance around the approximation has that same nearest value; false
// otherwise, and outside the normal range.
bool RoundNear(Quad approximation, long scale, long double& result) {
    Bits128 encoded;
    std::memcpy(&encoded, &approximation, sizeof encoded);
    const long biased = static_cast<long>(encoded >> kQuadFraction) & 0x7FFF;
    const Bits128 significand = (encoded & kFractionMask) | (Bits128{1} << kQuadFraction);
    const auto dropped = static_cast<std::uint64_t>(significand) & kDroppedMask;
    if (dropped > kDroppedHalf - kGuard && dropped < kDroppedHalf + kGuard) return false;
    auto kept = static_cast<std::uint64_t>(significand >> kDroppedBits);
    long exponent = biased - 16383 - 63 + scale;  // of the kept significand's last bit
    if (dropped > kDroppedHalf && ++kept == 0) {  // rounded up to the next power of two
        kept = std::uint64_t{1} << 63;
        ++exponent;
    }
    if (exponent + 63 < -16300 || exponent + 63 > 16300) return false;
    result = std::ldexp(static_cast<long double>(kept), static_cast<int>(exponent));
    return true;
}

bool QuickRatio(const mpz_class& numerator, const mpz_class& denominator, long exponent,
                long double& magnitude) {
    long numeratorScale = 0, denominatorScale = 0;
    const Quad n = Leading(numerator, numeratorScale);
    const Quad d = Leading(denominator, denominatorScale);
    return RoundNear(n / d, numeratorScale - denominatorScale + exponent, magnitude);
}

bool QuickSqrtRatio(const mpz_class& numerator, const mpz_class& denominator, long exponent,
                    long double& magnitude) {
    long numeratorScale = 0, denominatorScale = 0;
    const Quad n = Leading(numerator, numeratorScale);
    const Quad d = Leading(denominator, denominatorScale);
    return RoundSqrtApproximation(n / d, numeratorScale - denominatorScale + exponent, magnitude);
}

}  // namespace

Quad LeadingBits(const mpz_class& v, long& scale) {
    return Leading(v, scale);
}

bool RoundApproximation(Quad approximation, long scale, long double& result) {
    return RoundNear(approximation, scale, result);
}

bool RoundSqrtApproximation(Quad approximation, long scale, long double& result) {
    Quad q = approximation;
    if (scale % 2 != 0) {  // an even power of two leaves the root exactly
        q *= 2;
        --scale;
    }
    // The 64-bit root is within 2^-63; one Newton step squares that error.
    const auto seed = static_cast<Quad>(std::sqrt(static_cast<long double>(q)));
    const Quad root = (seed + q / seed) * static_cast<Quad>(0.5);
    return RoundNear(root, scale / 2, result);
}

ScaledInteger ToScaledInteger(long double value) {
    if (!std::isfinite(value)) throw PlatformError(kInvalidFloatingPointOperation);
    ScaledInteger scaled;
    if (value == 0) return scaled;
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    long shift = exponent - 64L;
    const int zeros = __builtin_ctzll(significand);
    significand >>= zeros;
    shift += zeros;
    mpz_import(scaled.integer.get_mpz_t(), 1, 1, sizeof significand, 0, 0, &significand);
    if (value < 0) scaled.integer = -scaled.integer;
    scaled.exponent = shift;
    return scaled;
}

mpz_class ShiftLeft(const mpz_class& integer, long shift) {
    mpz_class result;
    if (shift >= 0)
        mpz_mul_2exp(result.get_mpz_t(), integer.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    else
        mpz_fdiv_q_2exp(result.get_mpz_t(), integer.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    return result;
}

long double RoundRatio(const mpz_class& numerator, const mpz_class& denominator, long exponent) {
    if (denominator == 0) throw PlatformError(kFloatingPointDivisionByZero);
    if (numerator == 0) return 0.0L;
    const bool negative = (sgn(numerator) < 0) != (sgn(denominator) < 0);
    if (long double quick = 0; QuickRatio(numerator, denominator, exponent, quick))
        return negative ? -quick : quick;
    // floor(n * 2^shift / d) gets at least 67 bits.
    const long shift = kSignificandBits + 3 - (BitLength(numerator) - BitLength(denominator));
    thread_local mpz_class quotient;
    const bool inexact = ScaledQuotient(numerator, denominator, shift, quotient);
    const long double magnitude = RoundFloor(quotient, inexact, exponent - shift);
    return negative ? -magnitude : magnitude;
}

long double RoundRational(const mpq_class& value, long exponent) {
    return RoundRatio(value.get_num(), value.get_den(), exponent);
}

long double RoundSqrtRatio(const mpz_class& numerator, const mpz_class& denominator,
                           long exponent) {
    if (denominator == 0) throw PlatformError(kFloatingPointDivisionByZero);
    if (numerator == 0) return 0.0L;
    if ((sgn(numerator) < 0) != (sgn(denominator) < 0))
        throw PlatformError(kInvalidFloatingPointOperation);
    if (long double quick = 0; QuickSqrtRatio(numerator, denominator, exponent, quick))
        return quick;
    // An odd power of two moves one factor 2 into the quotient: the root of 2^even is exact.
    const long odd = exponent % 2 != 0 ? 1 : 0;
    exponent -= odd;
    // floor(n * 2^(odd + 2t) / d) gets at least 2 * 67 bits, its root at least 67.
    long twiceT =
        2 * (kSignificandBits + 3) + 1 - (BitLength(numerator) + odd - BitLength(denominator));
    if (twiceT % 2 != 0) ++twiceT;
    thread_local mpz_class quotient, root, rootRest;
    const bool inexact = ScaledQuotient(numerator, denominator, twiceT + odd, quotient);
    // floor(sqrt(floor(z))) == floor(sqrt(z)) for z >= 0.
    mpz_sqrtrem(root.get_mpz_t(), rootRest.get_mpz_t(), quotient.get_mpz_t());
    return RoundFloor(root, inexact || rootRest != 0, exponent / 2 - twiceT / 2);
}

}  // namespace vemtra
