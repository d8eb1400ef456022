#pragma once
// The fit evidence as readable plain text, locale-free, for vemtra-calc and anyone who wants
// the same wording. Lines without line ends.
//
// Example (points (0, 1), (1, 3), (2, 7), (3, 13), order 1), the start of the block:
//   Fit evidence: order 1, n = 4 points, p = 2 parameters, nu = 2 degrees of freedom
//
//   Coefficient  Report (normal equations)    Exact (rounded to 80 bits)   Digits  u (standard)
//   A[0]         0.00000000000000000000e+00   0.00000000000000000000e+00       19  1.183216e+00
#include <string>
#include <vector>

#include "core/fit_evidence.h"

namespace vemtra {

// Coefficients with trust digits and uncertainties, statistics, correlation, and the points
// with their residuals, standardized residuals and curve uncertainties.
std::vector<std::string> EvidenceLines(const FitEvidence& evidence);

// The order comparison table and the recommended order, with the rule.
std::vector<std::string> OrderComparisonLines(const OrderComparison& orders);

// "Reading 12: 4.8e+01 ± 3.162278e+00 (U, k = 2; u(curve) = ..., u(prediction) = ...)" or
// "Reading 12: refused: <why>".
std::string EvaluationLine(long double reading, const EvaluationResult& result);

// %.20Le form ("1.00000000000000000000e+00"), enough digits for an 80-bit value to read back.
std::string Exponent21(long double value);

}  // namespace vemtra
