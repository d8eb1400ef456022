// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full uncertainty of a new reading, term by term. For a raw reading x0 with its own
// standard uncertainty u(x0), the value P(x0) carries
//   curve    sqrt(v' Cov v), v = (1, x0, x0^2, ...)   (the fit's coefficients)
//   reading  |P'(x0)| u(x0)                           (the new reading itself)
//   common   u_common                                 (the reference standard, never averaged)
//   scatter  s                                        (a new measurement's own scatter,
//                                                      unweighted fits only)
// combined in quadrature. The curve and scatter terms share one s^2, so for the effective
// degrees of freedom (Welch-Satterthwaite) they are one term with nu; the reading and common
// terms are taken as exactly known:
//   nu_eff = u_c^4 / ((curve^2 + scatter^2)^2 / nu)    (infinite when nu is).
// k = 2, or Student's t at 95 % for nu_eff; either way the coverage probability that k gives at
// nu_eff (Student's t; the normal distribution at infinite nu_eff) is stated. nu_eff is not
// truncated to an integer: the t distribution takes any positive degrees of freedom.
//
// Hand-worked: curve 3/8, scatter 1/2 (one term 5/8 with nu = 1), reading 5/8, no common part:
// u_c^2 = 25/64 + 25/64, nu_eff = (50/64)^2 / ((25/64)^2 / 1) = 4; k = 2 covers
// 5 / (4 sqrt 2) = 88.4 %; Student's t at 95 % for nu = 4 is k = 2.776.
#include <optional>
#include <string>
#include <vector>

#include "core/calibration_curve.h"

namespace vemtra {

enum class CoverageRule { K2, StudentT95 };

// nu: none for infinite degrees of freedom.
long double CoverageFactor95(std::optional<long double> nu);
long double CoverageProbability(long double k, std::optional<long double> nu);

struct ReadingBudget {
    long double value = 0;        // P(x0); for the inverse the raw reading x
    long double sensitivity = 0;  // P'(x0); for the inverse 1 / P'(x)
    // Standard uncertainties of the terms, in the units of the value.
    long double curve = 0, reading = 0, common = 0, scatter = 0;
    long double combined = 0;
    std::optional<long double> nuEffective;  // none: infinite
    long double k = 2;
    long double coverage = 0;   // the probability that value +- k combined covers
    long double expanded = 0;   // k combined
    bool extrapolated = false;  // the reading lies outside the calibrated range
};

// Combines the terms as above (they need not come from a curve).
void CombineBudget(ReadingBudget& budget, std::optional<int> nu, CoverageRule rule);

struct BudgetResult {
    std::optional<ReadingBudget> budget;
    std::string refusal;  // why there is none
};

// x0 as the fit used it; uX0 >= 0. Refused when the value or its uncertainty is not finite, or
// when an unweighted curve has nu == 0 (no scatter was measured).
BudgetResult ForwardBudget(const CalibrationCurve& curve, long double x0, long double uX0,
                           CoverageRule rule = CoverageRule::K2);

}  // namespace vemtra
