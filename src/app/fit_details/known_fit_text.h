// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words and numbers the Fit details window shows of a fit with known uncertainties, of a
// reading's budget and of an inverse reading, in one place so they can follow the command
// line's texts word for word. Locale-free; UTF-8.
//   ISO/TS 28037's line (x = 1..6, u(y) = 0.5, order 1):
//     KnownCoefficientRows -> {"A[0]", "1.866666666666666667", "0.465475", "0.300291"}, ...
//     KnownVerdict         -> "Consistent: p = 0.797 \u2265 0.05, the uncertainties explain
//                              the scatter."
//   ReadingText(budget of 9.5 with U = 0.44, unit "\u00b0C")
//     -> "9.50 \u00b1 0.44 \u00b0C (U, k = 2, coverage 95.4 % at \u03bd_eff = \u221e)\n
//         budget u: curve 0.21, reading 0, common 0, scatter 0; combined 0.22"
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
// All of the above as lines of plain text, for printing beside the evidence.
std::vector<std::string> KnownFitLines(const KnownUncertaintyFit& fit);
// Columns of the chi^2 difference test: order, nu, chi^2, P(chi^2_nu >= chi^2), D, p.
std::vector<std::vector<std::string>> KnownOrderRows(const WeightedOrderComparison& orders);

// A reading's value with U and unit, its coverage, and the budget term by term.
std::string ReadingText(const ReadingBudget& budget, const std::string& unit);
// The raw reading that gives Y, with U in the raw unit, and its budget.
std::string InverseText(const ReadingBudget& budget, const std::string& rawUnit);

}  // namespace vemtra
