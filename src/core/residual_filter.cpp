// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/residual_filter.h"

#include <cfenv>
#include <cmath>
#include <vector>

#include "core/double_word.h"

namespace vemtra {
namespace {

// A candidate list longer than this costs more in GMP's integers than a pass in fixed words.
constexpr std::size_t kMaxCandidates = 32;

// Exponents kept well inside the double range, so that no product or sum below is subnormal
// or infinite unless the bound says so (and the filter gives way).
constexpr long kMaxExponent = 900;

// Twice the error bound of the evaluation below, relative to sum |c_k X^k| + |Y| + |e|: the
// coefficients carry a relative error below 2^-50 (two 53-bit truncations and a division),
// X and Y one of 2^-53 from their conversion (X^5 then 5 of them), Horner's rule at most 12
// roundings of 2^-53 each. 2^-40 leaves a wide margin.
constexpr double kRelativeBound = 0x1p-40;
constexpr double kAbsoluteBound = 0x1p-1000;

// The factor as a double, rounded (a 64-bit significand may lose bits, the power of two is
// exact): shifts stay below 1023 by the range checked in Filter.
inline double ValueOf(const BinaryFactor& factor) {
    const double value =
        static_cast<double>(factor.significand) * double_word::PowerOfTwo(factor.shift);
    return factor.negative ? -value : value;
}

// e ~ Y - sum c_k X^k, and bound >= |e~ - e| for the exact e = R / det.
struct Estimate {
    double magnitude, bound;
};

inline Estimate EstimateAt(const std::vector<double>& c, const std::vector<double>& size,
                           const BinaryFactor& xFactor, const BinaryFactor& yFactor) {
    const double x = ValueOf(xFactor), ax = std::fabs(x);
    const std::size_t last = c.size() - 1;
    double value = c[last], sum = size[last];
    for (std::size_t k = last; k-- > 0;) {
        value = value * x + c[k];
        sum = sum * ax + size[k];
    }
    const double y = ValueOf(yFactor);
    const double e = std::fabs(y - value);
    return {e, kRelativeBound * (sum + std::fabs(y) + e) + kAbsoluteBound};
}

// numerator / det as a double, or false when its exponent leaves the safe range.
bool Coefficient(const mpz_class& numerator, const mpz_class& det, double& c) {
    if (numerator == 0) {
        c = 0;
        return true;
    }
    long en = 0, ed = 0;
    const double n = mpz_get_d_2exp(&en, numerator.get_mpz_t());
    const double d = mpz_get_d_2exp(&ed, det.get_mpz_t());
    const long exponent = en - ed;
    if (exponent > kMaxExponent || exponent < -kMaxExponent) return false;
    c = std::ldexp(n / d, static_cast<int>(exponent));
    return true;
}

bool Filter(const ScaledPoints& points, ExactSolution& solution) {
    const std::size_t n = points.y.size();
    if (n == 0 || sgn(solution.det) <= 0) return false;
    // The values' exponents: beyond the range the estimates would overflow or lose their bound.
    if (points.xBits > 128 || points.yBits > kMaxExponent) return false;  // shifts below these
    std::vector<double> c(solution.numerator.size()), size(c.size());
    for (std::size_t k = 0; k < c.size(); ++k) {
        if (!Coefficient(solution.numerator[k], solution.det, c[k])) return false;
        size[k] = std::fabs(c[k]);
    }
    // Every |e_i| lies within its bound of the estimate, so the largest is at least the largest
    // lower end; a point whose upper end stays below that cannot be the largest.
    std::vector<double> upper(n);
    double threshold = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Estimate estimate = EstimateAt(c, size, points.x[i], points.y[i]);
        if (!std::isfinite(estimate.bound)) return false;
        upper[i] = estimate.magnitude + estimate.bound;
        threshold = std::max(threshold, estimate.magnitude - estimate.bound);
    }
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < n; ++i) {
        if (upper[i] < threshold) continue;
        if (candidates.size() == kMaxCandidates) return false;
        candidates.push_back(i);
    }
    mpz_class x, y, r, largest;
    std::size_t index = 0;
    for (const std::size_t i : candidates) {
        IntegerOf(points.x[i], x);
        IntegerOf(points.y[i], y);
        HornerInteger(solution.numerator, x, r);
        mpz_neg(r.get_mpz_t(), r.get_mpz_t());
        mpz_addmul(r.get_mpz_t(), solution.det.get_mpz_t(), y.get_mpz_t());
        if (i == candidates.front() || mpz_cmpabs(r.get_mpz_t(), largest.get_mpz_t()) > 0) {
            mpz_abs(largest.get_mpz_t(), r.get_mpz_t());
            index = i;
        }
    }
    solution.largestAbsResidual = std::move(largest);
    solution.largestResidual = index;
    return true;
}

}  // namespace

bool LargestResidualByFilter(const ScaledPoints& points, ExactSolution& solution) {
    // The estimates may overflow or be inexact; the caller's floating-point flags stay as
    // they were, so no fault of this filter is reported as the run's.
    std::fenv_t environment;
    std::feholdexcept(&environment);
    const bool found = Filter(points, solution);
    std::fesetenv(&environment);
    return found;
}

}  // namespace vemtra
