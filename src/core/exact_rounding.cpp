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
    mpz_class kept;
    mpz_fdiv_q_2exp(kept.get_mpz_t(), floor.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    mpz_class rest;
    mpz_fdiv_r_2exp(rest.get_mpz_t(), floor.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    mpz_class half;
    mpz_setbit(half.get_mpz_t(), static_cast<mp_bitcnt_t>(shift - 1));
    const int side = cmp(rest, half);
    if (side > 0 || (side == 0 && (inexact || mpz_odd_p(kept.get_mpz_t())))) ++kept;
    if (BitLength(kept) > kSignificandBits) {  // rounded up to the next power of two
        kept >>= 1;
        ++lowest;
    }
    if (lowest + BitLength(kept) > kHighestExponent)
        return std::numeric_limits<long double>::infinity();
    const auto significand = static_cast<std::uint64_t>(mpz_get_ui(kept.get_mpz_t()));
    // Representable: at most 64 bits above the lowest bit weight; no second rounding.
    return std::ldexp(static_cast<long double>(significand), static_cast<int>(lowest));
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
    const mpz_class n = abs(numerator);
    const mpz_class d = abs(denominator);
    // floor(n * 2^shift / d) gets at least 67 bits.
    const long shift = kSignificandBits + 3 - (BitLength(n) - BitLength(d));
    mpz_class scaledN = n, scaledD = d;
    if (shift >= 0)
        scaledN = ShiftLeft(n, shift);
    else
        scaledD = ShiftLeft(d, -shift);
    mpz_class quotient, remainder;
    mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), scaledN.get_mpz_t(),
                scaledD.get_mpz_t());
    const long double magnitude = RoundFloor(quotient, remainder != 0, exponent - shift);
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
    mpz_class n = abs(numerator);
    const mpz_class d = abs(denominator);
    if (exponent % 2 != 0) {  // an even power of two leaves the root exact
        n <<= 1;
        --exponent;
    }
    // floor(n * 2^(2t) / d) gets at least 2 * 67 bits, its root at least 67.
    long twiceT = 2 * (kSignificandBits + 3) + 1 - (BitLength(n) - BitLength(d));
    if (twiceT % 2 != 0) ++twiceT;
    mpz_class scaledN = n, scaledD = d;
    if (twiceT >= 0)
        scaledN = ShiftLeft(n, twiceT);
    else
        scaledD = ShiftLeft(d, -twiceT);
    mpz_class quotient, remainder;
    mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), scaledN.get_mpz_t(),
                scaledD.get_mpz_t());
    mpz_class root, rootRest;
    // floor(sqrt(floor(z))) == floor(sqrt(z)) for z >= 0.
    mpz_sqrtrem(root.get_mpz_t(), rootRest.get_mpz_t(), quotient.get_mpz_t());
    return RoundFloor(root, remainder != 0 || rootRest != 0, exponent / 2 - twiceT / 2);
}

}  // namespace vemtra
