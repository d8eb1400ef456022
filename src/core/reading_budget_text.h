// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reading's value and its budget as text, locale-free, for vemtra-calc's --evaluate and
// --inverse and the window: the value with U in GUM rounding (value_uncertainty.h) and its unit,
// k and the coverage it gives at nu_eff, and each term's standard uncertainty. The unweighted
// --evaluate line of the seed system's evidence keeps its own form (EvaluationLine).
//
// The line a + b x with a = 28/15, b = 123/70 and known covariance [[13/60, -1/20], [-1/20,
// 1/70]] (no scatter), reading 4 mV with u = 0.1 mV, the reference in degC (one line):
//   "Reading 4 mV: 8.90 +/- 0.55 degC (U, k = 2, about 95 % at nu_eff = infinite;
//    u(curve) = 0.21 degC, u(reading) = 0.18 degC, u(common) = 0 degC, u(scatter) = 0 degC,
//    u_c = 0.28 degC)"
// and the inverse of 10.5 degC with u = 0.5 degC:
//   "Reference 10.5 degC: raw reading 4.91 +/- 0.64 mV (U, k = 2, ...; u(reading) = 0.28 mV, ...)"
#include <string>
#include <vector>

#include "core/evaluated_reading.h"
#include "core/quantity_units.h"

namespace vemtra {

// "infinite", or nu_eff to four significant digits.
std::string EffectiveDegreesText(const std::optional<long double>& nuEffective);

// "k = 2, about 95 % at nu_eff = infinite".
std::string BudgetCoverageText(const ReadingBudget& budget);

// One line per reading, or "Reading 6000 mV: refused: <why>".
std::string ReadingBudgetLine(const EvaluatedReading& reading, const QuantityUnits& units);

// The same reading with its budget as a small table: the first line as ReadingBudgetLine
// without the terms, then one line per term with where it comes from, u_c, nu_eff and U.
// A refused reading gives its one line.
std::vector<std::string> ReadingBudgetLines(const EvaluatedReading& reading,
                                            const QuantityUnits& units);

}  // namespace vemtra
