// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words vemtra-calc writes for the known-uncertainty results, all in this one file: the
// weighted fit's block after --evidence (and in the production line's results files), and one
// line per reading of --evaluate or --inverse with its budget term by term. Lines without line
// ends, numbers locale-free.
//   Reading 4: 8.895 +/- 0.78 (U, k = 2, about 95 % at nu_eff = inf; u(curve) = 0.19,
//     u(reading) = 0, u(common) = 0, u(scatter) = 0)
//   Value 10.5: raw reading 4.913 +/- 0.64 (U, ...)
#include <string>
#include <vector>

#include "core/known_uncertainty.h"
#include "core/quantity_units.h"
#include "core/reading_budget.h"

namespace vemtra::cli {

// What --evidence and --compare-orders write when the fit is weighted. evidence: the fit's
// method, coefficients with their known standard uncertainties, chi^2 with its p-value and
// verdict, the common part. orders: the chi^2 difference test of the orders.
std::vector<std::string> KnownFitLines(const KnownUncertaintyFit& fit, const QuantityUnits& units,
                                       bool evidence, bool orders);

// typed: the reading (or, inverse, the reference value) as typed.
std::string ReadingBudgetLine(const std::string& typed, const BudgetResult& result,
                              const QuantityUnits& units);
std::string InverseBudgetLine(const std::string& typed, const BudgetResult& result,
                              const QuantityUnits& units);

}  // namespace vemtra::cli
