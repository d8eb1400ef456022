// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_evidence_text.h"

#include <algorithm>
#include <charconv>

namespace vemtra {

std::string ValueText(long double value, int digits) {
    // to_chars never looks at the C locale, which QApplication sets from the environment.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

std::string OptionalText(const std::optional<long double>& value, int digits, const char* none) {
    return value ? ValueText(*value, digits) : none;
}

std::vector<std::vector<std::string>> CoefficientRows(const FitEvidence& evidence) {
    std::vector<std::vector<std::string>> rows;
    for (const CoefficientEvidence& c : evidence.coefficients) {
        rows.push_back({"A[" + std::to_string(c.power) + "]", ValueText(c.report, 10),
                        ValueText(c.exact, 19), OptionalText(c.uncertainty, 6),
                        std::to_string(c.trustDigits)});
    }
    return rows;
}

std::vector<std::string> StatisticsLines(const FitEvidence& evidence) {
    const FitStatistics& st = evidence.statistics;
    return {
        "n = " + std::to_string(st.n) + ", p = " + std::to_string(st.p) +
            ", \u03bd = " + std::to_string(st.nu),
        "s = " + OptionalText(st.s, 8) + "  (residual standard deviation, \u221a(RSS / \u03bd))",
        "R\u00b2 = " + OptionalText(st.rSquared, 12),
        "adjusted R\u00b2 = " + OptionalText(st.adjustedRSquared, 12),
        "condition number of X'X = " + ValueText(st.conditionNumber, 4),
        "largest |difference| = " + ValueText(st.maxAbsDifference, 8),
    };
}

std::vector<std::vector<std::string>> OrderRows(const FitEvidence& evidence) {
    std::vector<std::vector<std::string>> rows;
    for (const OrderRow& r : evidence.orders.rows) {
        rows.push_back({std::to_string(r.order), std::to_string(r.nu), ValueText(r.s, 8),
                        OptionalText(r.adjustedRSquared, 10), ValueText(r.maxAbsDifference, 8),
                        OptionalText(r.fStatistic, 6, "-"), OptionalText(r.pValue, 4, "-")});
    }
    return rows;
}

std::string DigitsWarning(const FitEvidence& evidence) {
    int fewest = kReportCoefficientDigits;
    for (const CoefficientEvidence& c : evidence.coefficients)
        fewest = std::min(fewest, c.trustDigits);
    if (fewest >= kReportCoefficientDigits) return {};
    return "Warning: the report prints " + std::to_string(kReportCoefficientDigits) +
           " digits of each coefficient, but only " + std::to_string(fewest) +
           " are trustworthy; use the exact values.";
}

std::vector<std::string> EvidenceLines(const FitEvidence& evidence) {
    std::vector<std::string> lines;
    if (evidence.singular) {
        lines.push_back(
            "The points do not determine the coefficients: fewer distinct raw "
            "readings than coefficients.");
        return lines;
    }
    lines.push_back("Coefficients (report, exact, standard uncertainty, trust digits)");
    for (const auto& row : CoefficientRows(evidence)) {
        std::string line;
        for (const std::string& cell : row) line += cell + "  ";
        lines.push_back(line);
    }
    const std::string warning = DigitsWarning(evidence);
    if (!warning.empty()) lines.push_back(warning);
    lines.push_back("");
    for (const std::string& line : StatisticsLines(evidence)) lines.push_back(line);
    lines.push_back("");
    lines.push_back("Orders (order, \u03bd, s, adjusted R\u00b2, largest |difference|, F, p)");
    for (const auto& row : OrderRows(evidence)) {
        std::string line;
        for (const std::string& cell : row) line += cell + "  ";
        if (row[0] == std::to_string(evidence.orders.recommended)) line += "<- recommended";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace vemtra
