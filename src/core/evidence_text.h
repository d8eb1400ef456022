// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fit evidence as readable plain text, locale-free: the one wording of vemtra-calc's
// --evidence, the printed fit details and the Fit details window's tables and labels. Lines
// without line ends; numbers written by number_format.h.
//
// Example (points (0, 1), (1, 3), (2, 7), (3, 13), order 1), the start of the block:
//   Fit evidence: order 1, n = 4 points, p = 2 parameters, nu = 2 degrees of freedom
//
//   Coefficient  Report (normal equations)    Exact (rounded to 80 bits)   Digits  u (standard)
//   A[0]         0.00000000000000000000e+00   0.00000000000000000000e+00       19  1.183216e+00
#include <string>
#include <vector>

#include "core/fit_evidence.h"
#include "core/text_blocks.h"

namespace vemtra {

// The whole sentence of a singular fit: "Singular: fewer distinct ... of the fit."
std::string SingularSentence();

// Coefficients with trust digits and uncertainties, statistics, correlation, and the points
// with their residuals, standardized residuals and curve uncertainties.
std::vector<std::string> EvidenceLines(const FitEvidence& evidence);
// The same lines, each ended by lineEnd, handed to write in blocks as they are made: what
// --evidence writes.
void WriteEvidenceText(const FitEvidence& evidence, const char* lineEnd, const TextWriter& write);

// The order comparison table and the recommended order, with the rule.
std::vector<std::string> OrderComparisonLines(const OrderComparison& orders);

// "Reading 26000: 27.314 +/- 0.035 (U, k = 2, about 95 % at nu = 37; u(curve) = 0.0042,
// u(prediction) = 0.017)", ", extrapolated" added outside the calibrated range, or
// "Reading 12: refused: <why>".
std::string EvaluationLine(long double reading, const EvaluationResult& result);

// EvidenceLines and, when the evidence was computed, an empty line and the order comparison:
// what --evidence writes and the fit details print.
std::vector<std::string> EvidenceAndOrderLines(const FitEvidence& evidence);

// What each condition number says, one sentence each (without the full stop).
inline constexpr const char* kRawConditionMeaning =
    "how nearly dependent the raw powers of x are: it says how many digits a solution in 80 bits "
    "may lose, which is why the exact values are given, not how well the points determine the "
    "curve";
inline constexpr const char* kCentredConditionMeaning =
    "how well the points determine the curve's shape: large only when they leave some of its "
    "terms poorly determined";

// The same evidence as a window's tables and labels show it (shorter numbers, one cell each).
// Significant digits the report prints for a coefficient ("+1.50000000E+0").
inline constexpr int kReportCoefficientDigits = 9;
// Columns: power, report value, exact value, standard uncertainty, trust digits.
std::vector<std::vector<std::string>> CoefficientRows(const FitEvidence& evidence);
// "n = ..., p = ..., nu = ...", "s = ...", "R2 = ...", "adjusted R2 = ...", "condition number
// of X'X (raw powers) = ...", "condition number of T'T (centred, scaled) = ...", "largest
// |difference| = ..." (UTF-8: Greek nu, root sign, superscript 2).
std::vector<std::string> StatisticsLines(const FitEvidence& evidence);
// Columns: order, nu, s, adjusted R2, largest |difference|, F, p.
std::vector<std::vector<std::string>> OrderRows(const FitEvidence& evidence);
// Empty when every coefficient is trustworthy on all the digits the report prints.
std::string DigitsWarning(const FitEvidence& evidence);
// The two condition numbers' meanings as a note under the statistics.
std::string ConditionNote();

}  // namespace vemtra
