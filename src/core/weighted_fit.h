// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact weighted least squares. The weights are 80-bit values, so with w_i = W_i 2^ew over a
// common exponent (W_i integers) the weighted normal equations become integer equations as the
// unweighted ones do: S[j][k] = sum W_i X_i^(j+k), b[k] = sum W_i X_i^k Y_i, solved exactly and
// correctly rounded once. The covariance of the coefficients is (X'WX)^-1 itself, not scaled by
// the residuals (the uncertainties are known); the one scaled by chi^2 / nu is given beside it.
// chi^2 = sum w_i r_i^2 is exact too; nu = n - p; the p-value is P(chi^2_nu >= chi^2), and the
// data are consistent with the model and their uncertainties when p >= 0.05.
//
// Worked case (x = 1..6, y = 3.3, 5.6, 7.1, 9.3, 10.7, 12.1, u(y) = 0.5, so w = 4, order 1),
// with y the decimal values (the 80-bit ones differ in the last bits):
//   coefficients 28/15, 123/70; covariance [[13/60, -1/20], [-1/20, 1/70]];
//   chi^2 = 874/525 = 1.665, nu = 4, p = 0.797: consistent.
// Without weights (an empty list) every weight is 1: the ordinary exact fit, its covariance
// (X'X)^-1 and chi^2 the RSS.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/exact_fit.h"
#include "core/exact_value.h"

namespace vemtra {

// The points as integers with the weighted sums: powerSums[k] = sum W_i X_i^k (k = 0..10),
// momentSums[k] = sum W_i X_i^k Y_i (k = 0..5).
struct WeightedPoints {
    bool tooWide = false;  // values or weights beyond the exact sizes: nothing else is filled
    ScaledPoints points;
    std::vector<mpz_class> weight;  // W_i, empty for unit weights
    long ew = 0;
};
// weights empty, or one positive finite weight per point. Throws PlatformError for a value that
// is not finite.
WeightedPoints ScaleWeighted(const std::vector<FitPoint>& points,
                             const std::vector<long double>& weights);

// The exact solution of one order; solution.det == 0 when singular.
struct WeightedSolution {
    std::shared_ptr<const WeightedPoints> data;
    ExactSolution solution;  // residuals R_i kept: r_i = R_i / det * 2^ey (reference - curve)
    mpz_class chiNumerator;  // sum W_i R_i^2: chi^2 = that / det^2 * 2^(ew + 2 ey)
};
WeightedSolution SolveWeighted(std::shared_ptr<const WeightedPoints> data, int order);

// Exact values of a nonsingular solution.
mpq_class ExactCoefficient(const WeightedSolution& solution, int power);
RationalMatrix ExactCovariance(const WeightedSolution& solution);  // (X'WX)^-1
mpq_class ExactChiSquared(const WeightedSolution& solution);

// P(chi^2_nu >= chiSquared); nu >= 1.
long double ChiSquaredPValue(long double chiSquared, int nu);
constexpr long double kConsistencyLevel = 0.05L;

struct WeightedFit {
    std::string unavailable;  // why no fit (values spanning too many orders of magnitude)
    bool singular = false;    // fewer distinct raw values than coefficients
    int order = 0, n = 0, p = 0, nu = 0;
    std::vector<long double> coefficients;  // powers 0..order
    Matrix covariance;                      // (X'WX)^-1
    Matrix scaledCovariance;                // (X'WX)^-1 chi^2 / nu; empty when nu == 0
    long double chiSquared = 0;
    std::optional<long double> pValue;              // none when nu == 0
    std::optional<bool> consistent;                 // p >= 0.05; none when nu == 0
    std::shared_ptr<const WeightedSolution> exact;  // null when unavailable or singular
};
// order 0..5. Throws PlatformError("Out of memory") when the exact arithmetic cannot be held.
WeightedFit FitWeighted(const std::vector<FitPoint>& points,
                        const std::vector<long double>& weights, int order);

}  // namespace vemtra
