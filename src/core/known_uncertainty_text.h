// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The evidence of a calibration with known uncertainties as plain text, locale-free: what
// vemtra-calc's --evidence writes and the window shows when u(y) was given. Lines without line
// ends; numbers by number_format.h; units where a value has one (no unit, no suffix).
//
// x = 1..6, y = 3.3, 5.6, 7.1, 9.3, 10.7, 12.1 with u(y) = 0.5 at order 1, in part:
//   Calibration with known uncertainties: weighted least squares, known u(y)
//   Order 1, n = 6 points, p = 2 parameters, nu = 4 degrees of freedom
//   u(y) of the reference values: 0.5 at every point
//   Coefficient  Value (rounded to 80 bits)        u (known)      u (scaled)
//   A[0]         1.86666666666666666646e+00     4.654747e-01    3.002909e-01
//   A[1]         1.75714285714285714296e+00     1.195229e-01    7.710758e-02
//   chi^2 = 1.664761905 (sum of (residual / u(y))^2), nu = 4, p = P(chi^2_nu >= chi^2) =
//   0.7971
//   Consistent (p >= 0.05): the uncertainties given and the order explain the scatter ...
#include <string>
#include <vector>

#include "core/known_uncertainty.h"
#include "core/quantity_units.h"

namespace vemtra {

// "weighted least squares, known u(y)", or "generalized distance regression, known u(x) and
// u(y), 5 iterations" (", not converged" added when the iterations ran out).
std::string KnownMethodText(const KnownUncertaintyFit& fit);

// The unit of the coefficient of x^power: the reference's unit per raw unit to that power,
// "degC/mV^2"; with no raw unit the raw readings count as plain numbers ("degC"); with no
// reference unit "1/mV^2"; "" with neither.
std::string CoefficientUnit(const QuantityUnits& units, int power);

// The uncertainties given, one line each for u(y) and u(x):
//   "u(y) of the reference values: 0.5 at every point"
std::vector<std::string> GivenUncertaintyLines(const KnownUncertaintyFit& fit,
                                               const QuantityUnits& units);

// The method, the uncertainties given, the coefficients with their known and scaled standard
// uncertainties, chi^2, nu, p and the consistency verdict, the common part and how it is
// carried, the order comparison by the chi^2 difference test, and the suspected outliers by
// their rule with their lines. A fit that could not be made gives its reason.
std::vector<std::string> KnownUncertaintyLines(const KnownUncertaintyFit& fit,
                                               const QuantityUnits& units);

// The order comparison by the chi^2 difference test and the recommended order.
std::vector<std::string> ChiSquaredOrderLines(const WeightedOrderComparison& orders);

}  // namespace vemtra
