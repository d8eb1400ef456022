// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/evidence_text.h"

#include <charconv>
#include <cmath>

#include "core/chars_text.h"

namespace vemtra {
namespace {

std::string Format(long double value, std::chars_format format, int precision) {
    return ToCharsText(value, format, precision);
}

// Ten significant digits: statistics.
std::string Short(long double value) {
    return Format(value, std::chars_format::general, 10);
}

// Seven significant digits, always with an exponent: uncertainties.
std::string Uncertainty(long double value) {
    return Format(value, std::chars_format::scientific, 6);
}

std::string Pad(const std::string& text, std::size_t width, bool right = false) {
    if (text.size() >= width) return text + " ";
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

std::string Optional(const std::optional<long double>& value, std::string (*format)(long double),
                     const char* none = "-") {
    return value ? format(*value) : std::string(none);
}

}  // namespace

std::string Exponent21(long double value) {
    return Format(value, std::chars_format::scientific, 20);
}

std::vector<std::string> EvidenceLines(const FitEvidence& evidence) {
    const FitStatistics& st = evidence.statistics;
    std::vector<std::string> lines;
    lines.push_back("Fit evidence: order " + std::to_string(evidence.order) +
                    ", n = " + std::to_string(st.n) + " points, p = " + std::to_string(st.p) +
                    " parameters, nu = " + std::to_string(st.nu) + " degrees of freedom");
    if (evidence.offset) lines.push_back("Rawdata as fitted: 32768 subtracted (offset)");
    lines.push_back("");
    if (!evidence.unavailable.empty()) {
        lines.push_back("Not computed: " + evidence.unavailable + ".");
        return lines;
    }
    if (evidence.singular) {
        lines.push_back("Singular: fewer distinct rawdata values than coefficients; the points");
        lines.push_back("do not determine a polynomial of this order, so there are no exact");
        lines.push_back("coefficients, uncertainties or statistics of the fit.");
        return lines;
    }

    lines.push_back(Pad("Coefficient", 13) + Pad("Report (normal equations)", 29) +
                    Pad("Exact (rounded to 80 bits)", 29) + Pad("Digits", 8, true) +
                    "  u (standard)");
    for (const CoefficientEvidence& c : evidence.coefficients)
        lines.push_back(Pad("A[" + std::to_string(c.power) + "]", 13) +
                        Pad(Exponent21(c.report), 29) + Pad(Exponent21(c.exact), 29) +
                        Pad(std::to_string(c.trustDigits), 8, true) + "  " +
                        Optional(c.uncertainty, Uncertainty, "not defined"));
    lines.push_back("Digits: significant digits on which the report's coefficient agrees with the");
    lines.push_back("exact least-squares value (19 at most).");
    lines.push_back("Condition number of the normal matrix X'X: " +
                    Format(st.conditionNumber, std::chars_format::scientific, 3));
    lines.push_back("");

    lines.push_back("Residual sum of squares RSS: " + Short(st.rss));
    if (st.s) {
        lines.push_back("Residual standard deviation s = sqrt(RSS / nu): " + Short(*st.s));
    } else {
        lines.push_back("Residual standard deviation s: not defined (nu = 0: the curve passes");
        lines.push_back("through every point, so no uncertainty can be given)");
    }
    lines.push_back("R^2: " + Optional(st.rSquared, Short, "not defined (all references equal)") +
                    "   adjusted R^2: " + Optional(st.adjustedRSquared, Short, "not defined"));
    if (st.maxAbsDifferencePoint >= 0) {
        const PointEvidence& worst =
            evidence.points[static_cast<std::size_t>(st.maxAbsDifferencePoint)];
        lines.push_back("Largest |difference|: " + Short(st.maxAbsDifference) + " at line #" +
                        std::to_string(worst.line) + " (x = " + Short(worst.x) + ")");
    }

    if (!st.correlation.empty()) {
        lines.push_back("");
        lines.push_back("Correlation of the coefficients");
        std::string header = Pad("", 8);
        for (std::size_t k = 0; k < st.correlation.size(); ++k)
            header += Pad("A[" + std::to_string(k) + "]", 10, true);
        lines.push_back(header);
        for (std::size_t j = 0; j < st.correlation.size(); ++j) {
            std::string row = Pad("A[" + std::to_string(j) + "]", 8);
            for (long double value : st.correlation[j])
                row += Pad(Format(value, std::chars_format::fixed, 6), 10, true);
            lines.push_back(row);
        }
    }

    lines.push_back("");
    lines.push_back("Points by editor line # (difference = reference - calculated, from the exact");
    lines.push_back("coefficients; standardized = difference / (s sqrt(1 - h)); u(curve) at x)");
    lines.push_back(Pad("Line #", 7) + Pad("x", 16, true) + Pad("Reference", 16, true) +
                    Pad("Calculated", 18, true) + Pad("Difference", 16, true) +
                    Pad("Standardized", 14, true) + Pad("u(curve)", 15, true));
    std::string outliers;
    for (const PointEvidence& point : evidence.points) {
        lines.push_back(
            Pad(std::to_string(point.line), 7) + Pad(Short(point.x), 16, true) +
            Pad(Short(point.y), 16, true) + Pad(Short(point.calculated), 18, true) +
            Pad(Short(point.difference), 16, true) +
            Pad(Optional(point.standardized,
                         [](long double v) { return Format(v, std::chars_format::fixed, 3); }),
                14, true) +
            Pad(Optional(point.curveUncertainty, Uncertainty), 15, true) +
            (point.suspectedOutlier ? "  outlier?" : ""));
        if (point.suspectedOutlier)
            outliers += (outliers.empty() ? "" : ", #") + std::to_string(point.line);
    }
    lines.push_back("Suspected outliers (|standardized| > 3): " +
                    (outliers.empty() ? std::string("none") : "line #" + outliers));
    return lines;
}

std::vector<std::string> OrderComparisonLines(const OrderComparison& orders) {
    std::vector<std::string> lines;
    lines.push_back("Order comparison: F-test of each order's highest term against the order");
    lines.push_back("below (order 1 against the mean), F with 1 and nu degrees of freedom");
    lines.push_back(Pad("Order", 7) + Pad("nu", 6, true) + Pad("s", 18, true) +
                    Pad("adjusted R^2", 18, true) + Pad("max |difference|", 18, true) +
                    Pad("F", 18, true) + Pad("p", 14, true));
    for (const OrderRow& row : orders.rows) {
        std::string f = row.fStatistic ? Short(*row.fStatistic) : row.pValue ? "no residual" : "-";
        lines.push_back(
            Pad(std::to_string(row.order), 7) + Pad(std::to_string(row.nu), 6, true) +
            Pad(Short(row.s), 18, true) + Pad(Optional(row.adjustedRSquared, Short), 18, true) +
            Pad(Short(row.maxAbsDifference), 18, true) + Pad(f, 18, true) +
            Pad(Optional(row.pValue,
                         [](long double v) { return Format(v, std::chars_format::general, 4); }),
                14, true));
    }
    if (orders.rows.empty())
        lines.push_back("No order leaves a degree of freedom (nu >= 1): nothing to compare.");
    else
        lines.push_back("Recommended order: " + std::to_string(orders.recommended) +
                        " (the lowest order whose next term is not significant at the 5 % level)");
    return lines;
}

std::string EvaluationLine(long double reading, const EvaluationResult& result) {
    std::string line = "Reading " + Short(reading) + ": ";
    if (!result.prediction) return line + "refused: " + result.refusal;
    const Prediction& p = *result.prediction;
    return line + Exponent21(p.value) + " +/- " + Uncertainty(p.expanded) +
           " (U, k = " + Format(p.k, std::chars_format::general, 6) +
           "; u(curve) = " + Uncertainty(p.curveUncertainty) +
           ", u(prediction) = " + Uncertainty(p.predictionUncertainty) + ")";
}

}  // namespace vemtra
