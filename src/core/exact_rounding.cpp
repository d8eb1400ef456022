#include "core/exact_rounding.h"

#include <cmath>
#include <cstdint>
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

}  // namespace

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
