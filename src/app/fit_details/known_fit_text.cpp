// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/known_fit_text.h"

#include <cmath>

#include "core/number_format.h"
#include "core/quantity_units.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

std::string Number(long double value, int digits) {
    return SignificantText(value, digits);
}

std::string Optional(const std::optional<long double>& value, int digits, const char* none) {
    return value ? Number(*value, digits) : none;
}

std::string MethodName(const KnownUncertaintyFit& fit) {
    if (fit.method == "gdr")
        return "generalized distance regression (gdr), " + std::to_string(fit.iterations) +
               (fit.iterations == 1 ? " iteration" : " iterations");
    return "weighted least squares (wls)";
}

// "k = 2, coverage 95.4 % at nu_eff = 12.3": the k rule and what it covers.
std::string Coverage(const ReadingBudget& b) {
    const std::string nu = b.nuEffective ? Number(*b.nuEffective, 3) : "\u221e";
    return "k = " + Number(b.k, 4) + ", coverage " + Number(100 * b.coverage, 3) +
           " % at \u03bd_eff = " + nu;
}

std::string Terms(const ReadingBudget& b, const std::string& unit) {
    return "budget u: curve " + Number(b.curve, 2) + ", reading " + Number(b.reading, 2) +
           ", common " + Number(b.common, 2) + ", scatter " + Number(b.scatter, 2) + "; combined " +
           Suffixed(Number(b.combined, 2), unit);
}

std::string Stated(const ReadingBudget& b, const std::string& unit) {
    return Suffixed(ValueWithUncertaintyText(b.value, b.expanded, " \u00b1 "), unit) + " (U, " +
           Coverage(b) + ")" + (b.extrapolated ? ", extrapolated" : "");
}

}  // namespace

std::vector<std::vector<std::string>> KnownCoefficientRows(const KnownUncertaintyFit& fit) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t j = 0; j < fit.coefficients.size(); ++j) {
        const auto u = [j](const Matrix& cov) -> std::string {
            if (j >= cov.size()) return "-";
            return Number(std::sqrt(cov[j][j]), 6);
        };
        rows.push_back({"A[" + std::to_string(j) + "]", Number(fit.coefficients[j], 19),
                        u(fit.covariance), u(fit.scaledCovariance)});
    }
    return rows;
}

std::vector<std::vector<std::string>> KnownStatisticsRows(const KnownUncertaintyFit& fit) {
    std::vector<std::vector<std::string>> rows = {
        {"method", MethodName(fit)},
        {"n", std::to_string(fit.n)},
        {"p", std::to_string(fit.p)},
        {"\u03bd", std::to_string(fit.nu)},
        {"\u03c7\u00b2", Number(fit.chiSquared, 6)},
        {"\u03c7\u00b2 / \u03bd", fit.nu > 0 ? Number(fit.chiSquared / fit.nu, 6) : "-"},
        {"P(\u03c7\u00b2_\u03bd \u2265 \u03c7\u00b2)", Optional(fit.pValue, 4, "not defined")},
    };
    if (fit.uncertainties.common > 0)
        rows.push_back(
            {"common part (whole in every reading)", Number(fit.uncertainties.common, 6)});
    return rows;
}

std::string KnownVerdict(const KnownUncertaintyFit& fit) {
    std::string verdict;
    if (!fit.consistent || !fit.pValue) {
        verdict =
            "\u03bd = 0: the consistency of the data with the uncertainties cannot be "
            "checked.";
    } else if (*fit.consistent) {
        verdict = "Consistent: p = " + Number(*fit.pValue, 3) +
                  " \u2265 0.05, the uncertainties explain the scatter.";
    } else {
        verdict = "Warning: p = " + Number(*fit.pValue, 3) +
                  " < 0.05: the uncertainties or the order do not explain the scatter. Compare "
                  "u (known) with u (scaled by \u03c7\u00b2/\u03bd).";
    }
    if (!fit.converged)
        verdict += " The distance regression did not converge in " +
                   std::to_string(fit.iterations) + " iterations.";
    return verdict;
}

std::string KnownSummary(const KnownUncertaintyFit& fit) {
    const std::string verdict = !fit.consistent   ? "not checked"
                                : *fit.consistent ? "consistent"
                                                  : "NOT consistent";
    return "Applied: " + MethodName(fit) + ", \u03c7\u00b2 = " + Number(fit.chiSquared, 6) +
           ", \u03bd = " + std::to_string(fit.nu) +
           ", p = " + Optional(fit.pValue, 4, "not defined") + ": " + verdict + ".";
}

std::vector<std::string> KnownFitLines(const KnownUncertaintyFit& fit) {
    std::vector<std::string> lines = {"Fit with known uncertainties",
                                      "Coefficient  Value  u (known)  u (scaled by chi^2/nu)"};
    for (const auto& row : KnownCoefficientRows(fit))
        lines.push_back(row[0] + "  " + row[1] + "  " + row[2] + "  " + row[3]);
    for (const auto& row : KnownStatisticsRows(fit)) lines.push_back(row[0] + " = " + row[1]);
    lines.push_back(KnownVerdict(fit));
    return lines;
}

std::vector<std::vector<std::string>> KnownOrderRows(const WeightedOrderComparison& orders) {
    std::vector<std::vector<std::string>> rows;
    for (const WeightedOrderRow& r : orders.rows)
        rows.push_back({std::to_string(r.order), std::to_string(r.nu), Number(r.chiSquared, 6),
                        Optional(r.consistency, 4, "-"), Number(r.drop, 6), Number(r.pValue, 4)});
    return rows;
}

std::string ReadingText(const ReadingBudget& budget, const std::string& unit) {
    return Stated(budget, unit) + "\n" + Terms(budget, unit);
}

std::string InverseText(const ReadingBudget& budget, const std::string& rawUnit) {
    return "raw reading " + Stated(budget, rawUnit) + "\n" + Terms(budget, rawUnit);
}

}  // namespace vemtra
