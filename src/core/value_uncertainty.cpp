// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/value_uncertainty.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstdlib>

#include "core/number_format.h"

namespace vemtra {
namespace {

// Beyond these decimal places plain notation would be all zeros: both numbers get exponents.
constexpr int kPlainHighest = 6;
constexpr int kPlainLowest = -15;

// The decimal exponent of a finite nonzero value: |value| = d.ddd x 10^exponent. Forty digits
// cannot round an 80-bit value up to the next power of ten.
int DecimalExponent(long double value) {
    const std::string text = ScientificText(value, 40);
    return std::atoi(text.c_str() + text.find('e') + 1);
}

std::string WithExponent(std::string mantissa, int exponent) {
    const int magnitude = std::abs(exponent);
    return mantissa + (exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
           std::to_string(magnitude);
}

// value rounded to nearest at the decimal place 10^place, place >= 1, in plain digits.
std::string RoundedToTens(long double value, int place) {
    if (value == 0) return "0";
    const int exponent = DecimalExponent(value);
    const bool negative = value < 0;
    std::string digits;
    if (exponent >= place) {
        // d.ddd with exponent - place decimals, then the zeros down to 10^0.
        const std::string text = ScientificText(std::fabs(value), exponent - place);
        const int shown = std::atoi(text.c_str() + text.find('e') + 1);
        for (const char c : text.substr(0, text.find('e')))
            if (c != '.') digits += c;
        digits += std::string(static_cast<std::size_t>(shown - (exponent - place)), '0');
    } else if (exponent == place - 1) {
        // Below one unit of the place: up to one unit from above the half, ties to even (0).
        const std::string text = ScientificText(std::fabs(value), 40);
        const bool aboveHalf =
            text[0] > '5' || (text[0] == '5' && text.find_first_not_of('0', 2) < text.find('e'));
        digits = aboveHalf ? "1" + std::string(static_cast<std::size_t>(place), '0') : "0";
    } else {
        digits = "0";
    }
    return (negative && digits != "0" ? "-" : "") + digits;
}

// A plain text without a sign on zero: "-0.000" reads as a signed quantity.
std::string Unsigned0(std::string text) {
    if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}

}  // namespace

RoundedValue RoundToUncertainty(long double value, long double expanded) {
    RoundedValue rounded;
    if (!std::isfinite(value) || !std::isfinite(expanded) || !(expanded > 0)) return rounded;
    // Two significant digits, to nearest: m x 10^place with 10 <= m <= 99 (or 100).
    const std::string twoDigits = ScientificText(expanded, 1);
    int m = (twoDigits[0] - '0') * 10 + (twoDigits[2] - '0');
    int place = std::atoi(twoDigits.c_str() + twoDigits.find('e') + 1) - 1;
    const long double nearest = static_cast<long double>(m) * std::pow(10.0L, place);
    if (nearest < expanded && (expanded - nearest) > 0.05L * expanded) ++m;
    if (m == 100) {
        m = 10;
        ++place;
    }
    const std::string mm = std::to_string(m);
    if (place > kPlainHighest || place < kPlainLowest) {
        rounded.uncertainty = WithExponent(mm.substr(0, 1) + "." + mm.substr(1), place + 1);
        if (value == 0) {
            rounded.value = "0";
        } else {
            const int decimals = DecimalExponent(value) - place;
            rounded.value = decimals >= 0 ? ScientificText(value, decimals) : "0";
        }
        return rounded;
    }
    if (place >= 0) {
        rounded.uncertainty = mm + std::string(static_cast<std::size_t>(place), '0');
        rounded.value =
            place == 0 ? Unsigned0(DecimalsText(value, 0)) : RoundedToTens(value, place);
    } else if (place == -1) {
        rounded.uncertainty = mm.substr(0, 1) + "." + mm.substr(1);
        rounded.value = Unsigned0(DecimalsText(value, 1));
    } else {
        rounded.uncertainty = "0." + std::string(static_cast<std::size_t>(-place - 2), '0') + mm;
        rounded.value = Unsigned0(DecimalsText(value, -place));
    }
    return rounded;
}

std::string ValueWithUncertaintyText(long double value, long double expanded,
                                     const char* separator) {
    const RoundedValue rounded = RoundToUncertainty(value, expanded);
    if (rounded.value.empty())
        return SignificantText(value, 10) + separator + SignificantText(expanded, 2);
    return rounded.value + separator + rounded.uncertainty;
}

long double CoverageProbability(long double k, int nu) {
    if (nu < 1 || !(k > 0)) return 0;
    if (std::isinf(k)) return 1;
    const boost::math::students_t_distribution<long double> t(static_cast<long double>(nu));
    // 1 - 2 P(T > k), from the upper tail so that it stays accurate near 1.
    return 1 - 2 * boost::math::cdf(boost::math::complement(t, k));
}

std::string CoveragePercentText(long double probability) {
    const long double percent = 100 * probability;
    std::string share = "about " + DecimalsText(percent, 0);
    // "100 %" would claim certainty: one more decimal, or a bound.
    if (share == "about 100") share = "about " + DecimalsText(percent, 1);
    if (share == "about 100.0") share = "more than 99.9";
    return share + " %";
}

std::string CoverageText(long double k, int nu, const char* nuName) {
    return "k = " + SignificantText(k, 4) + ", " + CoveragePercentText(CoverageProbability(k, nu)) +
           " at " + nuName + " = " + std::to_string(nu);
}

}  // namespace vemtra
