// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/double_word.h"

#include "core/extended_bits.h"

namespace vemtra {
namespace {

constexpr long kExtendedBias = 16383;
constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;  // a double's stored bits

}  // namespace

bool RoundToExtended(const DoubleWord& a, long scale, long double& result, bool negative) {
    if (!(a.hi > 0) || !std::isfinite(a.hi) || !std::isfinite(a.lo)) return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a.hi, sizeof bits);
    const long exponent = static_cast<long>(bits >> 52) - 1023;  // hi in [2^e, 2^(e+1))
    if (exponent < -900 || exponent > 900) return false;
    // The 80-bit grid at hi is 11 bits finer than hi's own, 12 just below a power of two.
    const bool below = (bits & kFraction) == 0 && a.lo < 0;
    const int finer = below ? 12 : 11;
    // lo in units of that grid, exactly (a scaling by a power of two), then the whole units
    // the rounding adds to hi and the fraction it drops, also exact.
    const double units = a.lo * double_word::PowerOfTwo(static_cast<int>(52 + finer - exponent));
    // |lo| <= half hi's unit, so at most 2^10 units (2^11 below a power of two); more is not a
    // normalized pair, and the sums below could leave the binade.
    if (!(std::fabs(units) <= (below ? 2048 : 1024))) return false;
    // Rounded to a whole number by adding and taking away 1.5 * 2^52 (exact for |units| below
    // 2^51): no library call.
    const double whole = (units + 0x1.8p52) - 0x1.8p52;
    // Half a unit less a relative 2^-79 or so: far beyond the approximation's error, far below a
    // unit. Ties are refused with the rest.
    if (std::fabs(units - whole) >= 0.5 - 0x1p-16) return false;
    const auto added = static_cast<std::int64_t>(whole);
    std::uint64_t significand = (((bits & kFraction) | (std::uint64_t{1} << 52)) << 11);
    long leading = exponent;  // the exponent of the result's leading bit
    if (below) {
        // 2^e is 2^64 units of the grid below it: 2^e itself when nothing is taken away.
        if (added != 0) {
            significand = static_cast<std::uint64_t>(added);  // 2^64 + added, modulo 2^64
            leading = exponent - 1;
        }
    } else {
        significand += static_cast<std::uint64_t>(added);  // stays within the binade
    }
    leading += scale;
    if (leading < -16300 || leading > 16300) return false;
    SetExtendedBits(result, significand, leading + kExtendedBias, negative);
    return true;
}

bool RoundSqrtToExtended(DoubleWord a, long scale, long double& result, bool negative) {
    if (scale % 2 != 0) {  // an even power of two leaves the root exactly
        a = Times(a, 2.0);
        --scale;
    }
    if (!(a.hi > 0)) return false;
    return RoundToExtended(SquareRoot(a), scale / 2, result, negative);
}

}  // namespace vemtra
