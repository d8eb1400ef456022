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

std::vector<std::vector<std::string>> KnownOrderRows(const WeightedOrderComparison& orders) {
    std::vector<std::vector<std::string>> rows;
    for (const WeightedOrderRow& r : orders.rows)
        rows.push_back({std::to_string(r.order), std::to_string(r.nu), Number(r.chiSquared, 6),
                        Optional(r.consistency, 4, "-"), Number(r.drop, 6), Number(r.pValue, 4)});
    return rows;
}

}  // namespace vemtra
