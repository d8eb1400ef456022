// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/known_uncertainty_text.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "core/word_wrap.h"

namespace vemtra {
namespace {

// Ten significant digits with trailing zeros dropped: 0.5 stays "0.5", while chi^2 =
// 1.66476190476... becomes "1.664761905".
std::string Short(long double value) {
    return SignificantText(value, 10);
}

// Significant digits, not decimals, so a tiny p stays visible: 0.0000123 gives "1.23e-05" rather
// than a row of zeros.
std::string Probability(long double value) {
    return SignificantText(value, 4);
}

// Left-aligned fields keep a blank after them, right-aligned ones a blank before them.
std::string Pad(const std::string& text, std::size_t width, bool right = false) {
    // Text that fills or exceeds the width is never cut: it still gets one blank, so the columns
    // stay apart though the row shifts. "A[0]" at width 13 gets nine blanks; a 29-character value
    // at width 29 gets one and takes 30.
    const std::string fill(text.size() < width ? width - text.size() : 1, ' ');
    return right ? fill + text : text + fill;
}

// For sentences whose length depends on the values; one call may add several lines. Table rows are
// pushed directly instead, each as one line.
void Append(std::vector<std::string>& lines, const std::string& sentence) {
    for (std::string& line : WrappedWords(sentence, 78)) lines.push_back(std::move(line));
}

// A standard uncertainty from a covariance's diagonal; "-" where there is none.
std::string StandardFrom(const Matrix& covariance, std::size_t k) {
    // The size test covers the scaled covariance, which is empty at nu = 0. The negated comparison
    // also turns a NaN into "-", which a plain "< 0" test would let through to the root. A
    // diagonal of 0.2166667 gives "4.654747e-01".
    if (k >= covariance.size() || !(covariance[k][k] >= 0)) return "-";
    return ScientificText(std::sqrt(covariance[k][k]), 6);
}

// "0.5 at every point", or "from 0.01 to 0.05 (one per point)".
std::string Spread(const std::vector<long double>& values, const std::string& unit) {
    // values must not be empty: both iterators would then be the end and could not be read.
    // GivenUncertaintyLines checks before it calls.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // Compares the values themselves, not their rounded texts, so one differing point is enough
    // for the range form.
    if (*low == *high) return Suffixed(Short(*low), unit) + " at every point";
    return "from " + Suffixed(Short(*low), unit) + " to " + Suffixed(Short(*high), unit) +
           " (one per point)";
}

void AppendCoefficients(std::vector<std::string>& lines, const KnownUncertaintyFit& fit,
                        const QuantityUnits& units) {
    // Every power has to be asked: with only a raw unit "mV", A[0] has no unit but A[1] has
    // "1/mV", and the heading is then needed.
    bool anyUnit = false;
    for (std::size_t k = 0; k < fit.coefficients.size(); ++k)
        anyUnit = anyUnit || !CoefficientUnit(units, static_cast<int>(k)).empty();
    // The widths 13, 29, 14 and 16 are repeated in the rows below; change them together or the
    // headings drift off their columns.
    lines.push_back(Pad("Coefficient", 13) + Pad("Value (rounded to 80 bits)", 29) +
                    Pad("u (known)", 14, true) + Pad("u (scaled)", 16, true) +
                    (anyUnit ? "  Unit" : ""));
    for (std::size_t k = 0; k < fit.coefficients.size(); ++k) {
        const std::string unit = CoefficientUnit(units, static_cast<int>(k));
        lines.push_back(Pad("A[" + std::to_string(k) + "]", 13) +
                        Pad(Exponent21(fit.coefficients[k]), 29) +
                        Pad(StandardFrom(fit.covariance, k), 14, true) +
                        Pad(StandardFrom(fit.scaledCovariance, k), 16, true) +
                        (unit.empty() ? "" : "  " + unit));
    }
    // Example: chi^2 = 1.664762 with nu = 4 gives the factor sqrt(0.4161905) = 0.645128, which
    // takes u(A[0]) from 0.4654747 to 0.3002909.
    Append(lines, std::string("u (known): from the covariance ") +
                      (fit.method == "wls" ? "(X'WX)^-1" : "(J'J)^-1 at the converged footpoints") +
                      " of the uncertainties given, not scaled by the residuals. u (scaled): the "
                      "same times sqrt(chi^2 / nu), as if the uncertainties were known only up to "
                      "a common factor; shown beside it for comparison" +
                      (fit.scaledCovariance.empty() ? " (none: nu = 0)." : "."));
}

void AppendConsistency(std::vector<std::string>& lines, const KnownUncertaintyFit& fit) {
    const std::string sum = fit.method == "wls"
                                ? "sum of (residual / u(y))^2"
                                : "sum of squared distances in units of u(x) and u(y)";
    // No p-value means nu = 0, which is why the text can state it as a constant. Returning here
    // also protects the dereference of pValue below.
    if (!fit.pValue) {
        Append(lines, "chi^2 = " + Short(fit.chiSquared) + " (" + sum + "), nu = 0");
        Append(lines,
               "Consistency not tested: the curve passes through every point (nu = 0), so "
               "nothing is left to compare the uncertainties with.");
        return;
    }
    Append(lines, "chi^2 = " + Short(fit.chiSquared) + " (" + sum +
                      "), nu = " + std::to_string(fit.nu) +
                      ", p = P(chi^2_nu >= chi^2) = " + Probability(*fit.pValue));
    // The verdict comes from the fit, not from the printed p: p = 0.049998 prints as "0.05" and
    // still gets the warning. A missing verdict counts as not consistent.
    if (fit.consistent.value_or(false))
        Append(lines,
               "Consistent (p >= 0.05): the uncertainties given and the order explain the "
               "scatter of the points.");
    else
        Append(lines,
               "Warning: not consistent (p < 0.05): the uncertainties given or the order do not "
               "explain the scatter of the points. Compare the scaled uncertainties with the "
               "known ones, and the orders below.");
}

void AppendCommon(std::vector<std::string>& lines, const KnownUncertaintyFit& fit,
                  const QuantityUnits& units) {
    if (fit.uncertainties.common == 0) {
        lines.push_back("Common part of u(y): none given.");
        return;
    }
    Append(lines, "Common part of u(y): " +
                      Suffixed(Short(fit.uncertainties.common), units.reference.unit) +
                      ", the same for every point (fully correlated, e.g. the reference "
                      "standard's own calibration). It is not in the weights, where it would "
                      "average down with n: it is carried whole as a term of every reading's "
                      "budget.");
}

// Two different cases read "not tested": no check at all, which returns early, and a check without
// a critical value, which still prints its rule.
void AppendOutliers(std::vector<std::string>& lines, const KnownUncertaintyFit& fit) {
    if (!fit.outliers) {
        Append(lines,
               "Suspected outliers: not tested (the test takes the weighted least-squares fit; "
               "with uncertain readings it does not apply).");
        return;
    }
    const OutlierCheck& check = *fit.outliers;
    std::string listed;
    for (const std::size_t i : check.flagged) {
        // flagged holds indices into the points, while the user knows input lines. Those count
        // from 1, so the fallback 0 cannot be mistaken for a real one.
        const std::string line = std::to_string(i < fit.lines.size() ? fit.lines[i] : 0);
        // Shown with the sign of calculated - reference, as every difference is.
        std::string t;
        // The stored value has the opposite sign, so 2.5 is shown as "t = -2.5". A point without a
        // studentized value is listed by its line alone.
        if (i < check.studentized.size() && check.studentized[i])
            t = " (t = " + SignificantText(-*check.studentized[i], 4) + ")";
        listed += (listed.empty() ? "" : ", ") + line + t;
    }
    Append(lines, "Outlier rule: " + check.rule + "; t has the sign of calculated - reference.");
    // The missing critical value is tested first, so that an empty list is not reported as "none"
    // when nothing was tested.
    lines.push_back("Suspected outliers: " +
                    (!check.critical  ? std::string("not tested")
                     : listed.empty() ? std::string("none")
                                      : (check.flagged.size() == 1 ? "line " : "lines ") + listed));
}

}  // namespace

// Any method other than "wls" is worded as the distance regression; only that one has iterations
// to report.
std::string KnownMethodText(const KnownUncertaintyFit& fit) {
    if (fit.method == "wls") return "weighted least squares, known u(y)";
    return "generalized distance regression, known u(x) and u(y), " +
           std::to_string(fit.iterations) + (fit.iterations == 1 ? " iteration" : " iterations") +
           (fit.converged ? "" : ", not converged");
}

std::string CoefficientUnit(const QuantityUnits& units, int power) {
    const std::string& reference = units.reference.unit;
    const std::string& raw = units.raw.unit;
    // The constant term leaves before the "1" is put in for a missing reference unit, so it shows
    // no unit rather than a bare "1". Power 1 is written without an exponent: "degC/mV", then
    // "degC/mV^2".
    if (power == 0 || raw.empty()) return reference;
    return (reference.empty() ? "1" : reference) + "/" + raw +
           (power > 1 ? "^" + std::to_string(power) : "");
}

std::vector<std::string> ChiSquaredOrderLines(const WeightedOrderComparison& orders) {
    std::vector<std::string> lines;
    lines.push_back("Order comparison by the chi^2 difference test: D = chi^2 of the order below");
    lines.push_back("- chi^2, p = P(chi^2_1 >= D) (order 1 against the weighted mean);");
    lines.push_back("consistency = P(chi^2_nu >= chi^2)");
    // Same widths as in the rows below. These lines bypass the wrapping, so the total has to stay
    // within 78 by hand: 7 + 6 + 18 + 14 + 18 + 14 = 77.
    lines.push_back(Pad("Order", 7) + Pad("nu", 6, true) + Pad("chi^2", 18, true) +
                    Pad("consistency", 14, true) + Pad("D", 18, true) + Pad("p", 14, true));
    for (const WeightedOrderRow& row : orders.rows)
        lines.push_back(Pad(std::to_string(row.order), 7) + Pad(std::to_string(row.nu), 6, true) +
                        Pad(Short(row.chiSquared), 18, true) +
                        Pad(row.consistency ? Probability(*row.consistency) : "-", 14, true) +
                        Pad(Short(row.drop), 18, true) + Pad(Probability(row.pValue), 14, true));
    // Has to come first: the third branch calls back(), which is undefined on an empty vector.
    if (orders.rows.empty()) {
        lines.push_back("No order leaves a degree of freedom (nu >= 1): nothing to compare.");
    } else if (orders.recommended == 0) {
        lines.push_back("No order recommended.");
    } else if (orders.recommended == orders.rows.back().order) {
        // At the highest order compared there is no next term that was tested, so the reason given
        // differs from the one in the last branch.
        Append(lines, "Recommended order: " + std::to_string(orders.recommended) +
                          " (the highest order compared; every term up to it is significant at "
                          "the 5 % level)");
    } else {
        lines.push_back("Recommended order: " + std::to_string(orders.recommended) +
                        " (the lowest order whose next term is not significant at the 5 % level)");
    }
    return lines;
}

std::vector<std::string> GivenUncertaintyLines(const KnownUncertaintyFit& fit,
                                               const QuantityUnits& units) {
    std::vector<std::string> lines;
    // Each line depends on its own values being present, so the result has zero to two lines, u(y)
    // before u(x).
    if (!fit.uncertainties.ref.empty())
        lines.push_back("u(y) of the reference values: " +
                        Spread(fit.uncertainties.ref, units.reference.unit));
    if (fit.uncertainties.HasRaw())
        lines.push_back("u(x) of the raw readings: " +
                        Spread(fit.uncertainties.raw, units.raw.unit));
    return lines;
}

std::vector<std::string> KnownUncertaintyLines(const KnownUncertaintyFit& fit,
                                               const QuantityUnits& units) {
    std::vector<std::string> lines;
    // With an error nothing else in the fit is printed. The reason should come without a final
    // period, since one is added here.
    if (!fit.error.empty()) {
        Append(lines, "Calibration with known uncertainties: not computed: " + fit.error + ".");
        return lines;
    }
    lines.push_back("Calibration with known uncertainties: " + KnownMethodText(fit));
    // This p is the number of parameters, so 6 points at order 1 give nu = 6 - 2 = 4; the p of the
    // consistency lines is a probability.
    lines.push_back("Order " + std::to_string(fit.order) + ", n = " + std::to_string(fit.n) +
                    " points, p = " + std::to_string(fit.p) +
                    " parameters, nu = " + std::to_string(fit.nu) + " degrees of freedom");
    for (std::string& line : GivenUncertaintyLines(fit, units)) lines.push_back(std::move(line));
    // Placed ahead of the coefficients so that the reader meets the warning before the numbers it
    // concerns.
    if (!fit.converged)
        Append(lines, "Warning: the iterations stopped after " + std::to_string(fit.iterations) +
                          " steps without converging; the last iterate is shown.");
    lines.push_back("");
    AppendCoefficients(lines, fit, units);
    lines.push_back("");
    AppendConsistency(lines, fit);
    lines.push_back("");
    AppendCommon(lines, fit, units);
    lines.push_back("");
    for (std::string& line : ChiSquaredOrderLines(fit.orders)) lines.push_back(std::move(line));
    // The table leaves u(x) out, so its chi^2 at the fitted order need not equal the one printed
    // above for the distance regression.
    if (fit.method != "wls")
        lines.push_back("(The orders are compared by weighted least squares on u(y) alone.)");
    lines.push_back("");
    AppendOutliers(lines, fit);
    return lines;
}

}  // namespace vemtra
