// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables and the verdict the Fit details window shows of a fit with known uncertainties
// (its text for print and a reading's budget come from the core's output units, as on the
// command line). Locale-free; UTF-8.
//   ISO/TS 28037's line (x = 1..6, u(y) = 0.5, order 1):
//     KnownCoefficientRows -> {"A[0]", "1.866666666666666667", "0.465475", "0.300291"}, ...
//     KnownVerdict         -> "Consistent: p = 0.797 \u2265 0.05, the uncertainties explain
//                              the scatter."
#include <string>
#include <vector>

#include "core/known_uncertainty.h"
#include "core/reading_budget.h"
#include "core/weighted_orders.h"

namespace vemtra {

// Columns: power, value (19 digits), u from the known covariance, u scaled by chi^2 / nu
// ("-" when nu = 0).
std::vector<std::vector<std::string>> KnownCoefficientRows(const KnownUncertaintyFit& fit);
// (name, value) rows: method, n, p, nu, chi^2, chi^2 / nu, p-value, common part.
std::vector<std::vector<std::string>> KnownStatisticsRows(const KnownUncertaintyFit& fit);
// "Consistent: ..." or the plain warning that the uncertainties or the order do not explain
// the scatter; what nu = 0 leaves unchecked; a distance regression that did not converge.
std::string KnownVerdict(const KnownUncertaintyFit& fit);
// One line for the Uncertainties part: the method, chi^2, nu, p and the verdict's first word.
std::string KnownSummary(const KnownUncertaintyFit& fit);
// Columns of the chi^2 difference test: order, nu, chi^2, P(chi^2_nu >= chi^2), D, p.
std::vector<std::vector<std::string>> KnownOrderRows(const WeightedOrderComparison& orders);

}  // namespace vemtra
