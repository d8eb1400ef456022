// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/known_text.h"

#include <cmath>

#include "core/number_format.h"
#include "core/value_uncertainty.h"

namespace vemtra::cli {
namespace {

std::string Degrees(const std::optional<long double>& nu) {
    return nu ? SignificantText(*nu, 3) : "inf";
}

// "8.895 +/- 0.78 mV (U, k = 2, about 95 % at nu_eff = inf; u(curve) = ..., ...)"
std::string BudgetText(const ReadingBudget& b, const std::string& unit) {
    return Suffixed(ValueWithUncertaintyText(b.value, b.expanded), unit) +
           " (U, k = " + SignificantText(b.k, 4) + ", about " +
           SignificantText(100 * b.coverage, 3) + " % at nu_eff = " + Degrees(b.nuEffective) +
           "; u(curve) = " + SignificantText(b.curve, 2) +
           ", u(reading) = " + SignificantText(b.reading, 2) +
           ", u(common) = " + SignificantText(b.common, 2) +
           ", u(scatter) = " + SignificantText(b.scatter, 2) + ")" +
           (b.extrapolated ? ", extrapolated" : "");
}

void AppendFitLines(const KnownUncertaintyFit& fit, const QuantityUnits& units,
                    std::vector<std::string>& lines) {
    lines.push_back("Weighted fit with known uncertainties: method " + fit.method + ", order " +
                    std::to_string(fit.order) + ", n = " + std::to_string(fit.n) +
                    ", nu = " + std::to_string(fit.nu));
    if (!units.raw.unit.empty() || !units.reference.unit.empty())
        lines.push_back("Units: raw " + (units.raw.unit.empty() ? "-" : units.raw.unit) +
                        ", reference " +
                        (units.reference.unit.empty() ? "-" : units.reference.unit));
    for (std::size_t j = 0; j < fit.coefficients.size(); ++j)
        lines.push_back("A[" + std::to_string(j) + "] = " + Exponent21(fit.coefficients[j]) +
                        "  u = " + ScientificText(std::sqrt(fit.covariance[j][j]), 6));
    std::string verdict =
        "chi^2 = " + SignificantText(fit.chiSquared, 6) + ", nu = " + std::to_string(fit.nu);
    if (fit.pValue) verdict += ", p = " + SignificantText(*fit.pValue, 4);
    if (fit.consistent)
        verdict += *fit.consistent ? ": consistent"
                                   : ": not consistent: the uncertainties or the order do not "
                                     "explain the scatter";
    lines.push_back(verdict);
    if (fit.method == "gdr")
        lines.push_back("Iterations: " + std::to_string(fit.iterations) +
                        (fit.converged ? "" : " (not converged)"));
    if (fit.curve.common > 0)
        lines.push_back("Common part u = " + SignificantText(fit.curve.common, 6) +
                        " (in every reading's budget)");
}

}  // namespace

std::vector<std::string> KnownFitLines(const KnownUncertaintyFit& fit, const QuantityUnits& units,
                                       bool evidence, bool orders) {
    std::vector<std::string> lines;
    if (evidence) AppendFitLines(fit, units, lines);
    if (!orders) return lines;
    if (evidence) lines.push_back("");
    lines.push_back("Order comparison (chi^2 difference test):");
    for (const WeightedOrderRow& row : fit.orders.rows)
        lines.push_back(
            "  order " + std::to_string(row.order) + ": nu = " + std::to_string(row.nu) +
            ", chi^2 = " + SignificantText(row.chiSquared, 6) +
            ", D = " + SignificantText(row.drop, 6) + ", p = " + SignificantText(row.pValue, 4));
    lines.push_back("Recommended order: " + (fit.orders.recommended > 0
                                                 ? std::to_string(fit.orders.recommended)
                                                 : std::string("none")));
    return lines;
}

std::string ReadingBudgetLine(const std::string& typed, const BudgetResult& result,
                              const QuantityUnits& units) {
    const std::string line = "Reading " + typed + ": ";
    if (!result.budget) return line + "refused: " + result.refusal;
    return line + BudgetText(*result.budget, units.reference.unit);
}

std::string InverseBudgetLine(const std::string& typed, const BudgetResult& result,
                              const QuantityUnits& units) {
    const std::string line = "Value " + typed + ": ";
    if (!result.budget) return line + "refused: " + result.refusal;
    return line + "raw reading " + BudgetText(*result.budget, units.raw.unit);
}

}  // namespace vemtra::cli
