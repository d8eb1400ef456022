// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The evidence as the "Fit details" window words it: number texts free of the user's locale,
// the coefficient rows, the statistics lines, the order rows and the digits warning. The
// Evidence and Orders tabs and the printed details read the same texts.
#include <string>
#include <vector>

#include "core/fit_evidence.h"

namespace vemtra {

// Significant digits the report prints for a coefficient ("+1.50000000E+0").
inline constexpr int kReportCoefficientDigits = 9;

std::string ValueText(long double value, int digits);  // "%.{digits}Lg" in the C locale
std::string OptionalText(const std::optional<long double>& value, int digits,
                         const char* none = "not defined");

// Columns: power, report value, exact value, standard uncertainty, trust digits.
std::vector<std::vector<std::string>> CoefficientRows(const FitEvidence& evidence);
// "s = ...", "nu = ...", "R2 = ...", "adjusted R2 = ...", "condition number = ...".
std::vector<std::string> StatisticsLines(const FitEvidence& evidence);
// Columns: order, nu, s, adjusted R2, largest |difference|, F, p.
std::vector<std::vector<std::string>> OrderRows(const FitEvidence& evidence);
// Empty when every coefficient is trustworthy on all the digits the report prints.
std::string DigitsWarning(const FitEvidence& evidence);
// The whole evidence as plain lines, for printing.
std::vector<std::string> EvidenceLines(const FitEvidence& evidence);

}  // namespace vemtra
