// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_results.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fit_evidence.h"
#include "core/known_uncertainty.h"
#include "core/known_uncertainty_text.h"
#include "core/number_format.h"
#include "core/reading_curve.h"
#include "core/report.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

// Why the order: the comparison's recommendation beside the order fitted. test names the test
// that decides whether a term is significant.
std::string OrderReason(int fitted, int recommended, bool highestCompared,
                        const std::string& noRecommendation, const std::string& test) {
    const std::string asked = "Order " + std::to_string(fitted) + " was fitted as asked";
    // 0 stands for no recommendation; noRecommendation then supplies the reason.
    if (recommended == 0)
        return asked + "; the comparison of orders 1 to 5 recommends none (" + noRecommendation +
               ").";
    // The highest order compared has no next term to test, so the usual reason, a next term that
    // is not significant, cannot be given for it.
    const std::string why =
        highestCompared
            ? "every term up to it is significant at the 5 % level"
            : "the lowest order whose next term is not significant at the 5 % level (" + test + ")";
    if (recommended == fitted)
        return asked + ", the order the comparison of orders 1 to 5 recommends: " + why + ".";
    return asked + "; the comparison of orders 1 to 5 recommends order " +
           std::to_string(recommended) + ": " + why + ".";
}

std::string OrderReason(const FitEvidence& evidence) {
    const OrderComparison& orders = evidence.orders;
    // rows.back() needs at least one row. A single row is no comparison, so it does not count as
    // the highest of several.
    return OrderReason(evidence.order, orders.recommended,
                       orders.recommended == orders.rows.back().order && orders.rows.size() > 1,
                       orders.noRecommendation, "F-test");
}

std::string KnownOrderReason(int fitted, const WeightedOrderComparison& orders) {
    // rows can be empty here, when no order leaves a degree of freedom, so that is tested before
    // back() is called.
    const bool highest = !orders.rows.empty() && orders.recommended == orders.rows.back().order &&
                         orders.rows.size() > 1;
    const std::string none = orders.rows.empty() ? "no order leaves a degree of freedom"
                                                 : "no order's terms are all significant";
    return OrderReason(fitted, orders.recommended, highest, none, "chi-squared difference test");
}

std::string ConsistencyText(const KnownUncertaintyFit& fit) {
    if (!fit.pValue)
        return "No consistency check: the curve passes through every point (nu = 0), so nothing "
               "is left to compare the uncertainties given with.";
    const std::string test = "Consistency check (chi-squared at the 5 % level): chi^2 = " +
                             SignificantText(fit.chiSquared, 6) +
                             " with nu = " + std::to_string(fit.nu) +
                             " gives p = " + SignificantText(*fit.pValue, 4) + "; ";
    // An unset verdict counts as failed, so the text claims consistency only when the fit says so.
    return test + (fit.consistent.value_or(false)
                       ? "the uncertainties given and the order explain the scatter of the points."
                       : "the uncertainties given or the order do not explain the scatter of the "
                         "points.");
}

// The reading as typed; without the run's points, the fit's x and the offset.
long double TypedRaw(const FitEvidence& evidence, const std::vector<FitPoint>& runPoints,
                     std::size_t i) {
    // A NaN raw means the typed reading is not known. Then it is rebuilt from the fit's x by
    // adding the offset back: with an offset of 32768, x = -768 gives 32000.
    if (i < runPoints.size() && !std::isnan(runPoints[i].raw)) return runPoints[i].raw;
    return evidence.offset ? evidence.points[i].x + kMeOffset : evidence.points[i].x;
}

// Rounds down to whole degrees of freedom within 1 to 1000000: 7.9 gives 7 and 0.4 gives 1. The
// cap also catches an infinite value, which could not be converted to int. An unset value stays
// unset.
std::optional<int> WholeNu(std::optional<long double> nu) {
    if (!nu) return std::nullopt;
    return *nu >= 1e6L ? 1000000 : static_cast<int>(std::floor(std::max(*nu, 1.0L)));
}

// c[0] is the constant term, so the loop runs from the highest power down: {1, 2, 3} at x = 2 goes
// 3, 3 * 2 + 2 = 8, 8 * 2 + 1 = 17. An empty c gives 0, which is why callers test previous.empty()
// first.
long double Horner(const std::vector<long double>& c, long double x) {
    long double value = 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) value = value * x + *it;
    return value;
}

}  // namespace

// Results of the unweighted fit, with standardU added to each point's uncertainty. Each refusal
// returns early with refusal set and the remaining fields unfilled, so a caller must look at
// refusal before using anything else. runPoints may be shorter than the evidence's points;
// TypedRaw then falls back on the fit's x.
CertificateResults ResultsFromEvidence(const FitEvidence& evidence,
                                       const std::vector<FitPoint>& runPoints,
                                       long double standardU,
                                       const std::vector<long double>& previous) {
    CertificateResults results;
    results.method = "least squares, unweighted";
    results.order = evidence.order;
    results.offset = evidence.offset;
    results.n = evidence.statistics.n;
    results.nu = evidence.statistics.nu;
    if (!evidence.unavailable.empty()) {
        results.refusal = "no evidence for the fit: " + evidence.unavailable;
        return results;
    }
    if (evidence.singular) {
        results.refusal = std::string("the fit is singular: ") + kSingularReason;
        return results;
    }
    if (evidence.points.empty()) {
        results.refusal = "the fit has no points";
        return results;
    }
    if (!evidence.statistics.uncertaintyWithheld.empty()) {
        results.refusal =
            "the fit gives no uncertainty: " + evidence.statistics.uncertaintyWithheld;
        return results;
    }
    results.orderReason = OrderReason(evidence);
    for (const CoefficientEvidence& c : evidence.coefficients)
        results.coefficients.push_back({c.power, c.exact, c.uncertainty});
    results.correlation = evidence.statistics.correlation;
    results.s = evidence.statistics.s;
    results.rSquared = evidence.statistics.rSquared;
    results.rss = evidence.statistics.rss;
    results.maxAbsDifference = evidence.statistics.maxAbsDifference;
    results.rawMin = evidence.rawMin;
    results.rawMax = evidence.rawMax;
    results.standardPart = standardU;
    results.consistencyText =
        "No consistency check: the unweighted fit measures the scatter from the points "
        "themselves.";
    for (std::size_t i = 0; i < evidence.points.size(); ++i) {
        const PointEvidence& point = evidence.points[i];
        const long double typed = TypedRaw(evidence, runPoints, i);
        const EvaluationResult evaluated = Evaluate(evidence, typed, true);
        // One point without an uncertainty refuses the whole result; the points gathered before it
        // stay in results.points but are not a complete table.
        if (!evaluated.prediction) {
            results.refusal =
                "no uncertainty at line " + std::to_string(point.line) + ": " + evaluated.refusal;
            return results;
        }
        const Prediction& p = *evaluated.prediction;
        CertificatePoint out;
        out.line = point.line;
        out.raw = typed;
        out.reference = point.y;
        out.calculated = point.calculated;
        out.difference = point.difference;
        const long double fit = p.predictionUncertainty;
        // Independent parts add as squares: 0.03 from the fit and 0.04 from the standard give
        // 0.05, and with k = 2 an expanded uncertainty of 0.10.
        out.standardUncertainty = std::sqrt(fit * fit + standardU * standardU);
        out.expanded = results.k * out.standardUncertainty;
        // The Welch-Satterthwaite formula with the standard's part taken as exactly known, so only
        // the fit's nu limits the result. For the 0.05 and 0.03 above the ratio is 1.667 and its
        // fourth power 7.716; nu = 8 becomes 61.7, cut to 61. With standardU = 0 the ratio is 1
        // and nu stays as it is.
        const long double ratio = out.standardUncertainty / fit;
        out.nuEffective = WholeNu(p.nu * ratio * ratio * ratio * ratio);
        if (!previous.empty()) out.asFound = Horner(previous, typed);
        results.nuEffectiveMin =
            std::min(results.nuEffectiveMin.value_or(*out.nuEffective), *out.nuEffective);
        results.points.push_back(out);
    }
    // k is the same for all points, and the probability it covers falls with nu. Taking the
    // smallest nu_eff therefore gives one figure that holds at every point.
    results.coverageProbability = CoverageProbability(
        results.k, static_cast<long double>(results.nuEffectiveMin.value_or(0)));
    return results;
}

// The counterpart of ResultsFromEvidence for points with known uncertainties. Coefficients,
// covariance and chi^2 come from fit, each point's value and uncertainty from a reading budget;
// evidence supplies the order, the offset, the raw range and the points. s and rSquared stay
// unset, and StatisticsSection prints chi^2 in their place.
CertificateResults ResultsFromKnownFit(const FitEvidence& evidence, const KnownUncertaintyFit& fit,
                                       const std::vector<FitPoint>& runPoints,
                                       const QuantityUnits& units, long double uReading,
                                       CoverageRule coverage,
                                       const std::vector<long double>& previous) {
    CertificateResults results;
    results.order = evidence.order;
    results.offset = evidence.offset;
    results.n = fit.n;
    results.nu = fit.nu;
    if (!fit.error.empty()) {
        results.refusal = "no weighted fit: " + fit.error;
        return results;
    }
    if (evidence.points.empty()) {
        results.refusal = "the fit has no points";
        return results;
    }
    // The loop below reads evidence.points and the fit's uncertainties by the same index, so the
    // two lists must have the same length; a shorter runPoints is refused here, not bridged by
    // TypedRaw.
    if (evidence.points.size() != runPoints.size()) {
        results.refusal = "the weighted fit's points are not the evidence's (" +
                          std::to_string(runPoints.size()) + " against " +
                          std::to_string(evidence.points.size()) + ")";
        return results;
    }
    results.method = KnownMethodText(fit);
    results.orderReason = KnownOrderReason(evidence.order, fit.orders);
    const std::size_t p = fit.coefficients.size();
    for (std::size_t i = 0; i < p; ++i)
        results.coefficients.push_back(
            {static_cast<int>(i), fit.coefficients[i], std::sqrt(fit.covariance[i][i])});
    // Each covariance is divided by both standard uncertainties: variances 0.04 and 0.09 with
    // covariance -0.03 give -0.03 / 0.06 = -0.5. The diagonal is set to exactly 1, free of
    // rounding.
    results.correlation.assign(p, std::vector<long double>(p, 0));
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            results.correlation[i][j] =
                i == j
                    ? 1
                    : fit.covariance[i][j] / std::sqrt(fit.covariance[i][i] * fit.covariance[j][j]);
    results.rawMin = evidence.rawMin;
    results.rawMax = evidence.rawMax;
    results.standardPart = fit.uncertainties.common;
    results.consistent = fit.consistent;
    results.consistencyText = ConsistencyText(fit);
    results.chiSquared = fit.chiSquared;
    results.pValue = fit.pValue;
    results.uncertaintiesGiven = GivenUncertaintyLines(fit, units);
    results.uReading = uReading;

    // Built once and used for every point, with the same offset as the fit, so typed readings can
    // be passed to ReadingAt as they are.
    const ReadingCurve curve = CurveForReadings(
        runPoints, fit.order, evidence.offset ? kMeOffset : 0.0L, &fit, fit.uncertainties.common);
    bool first = true;
    for (std::size_t i = 0; i < evidence.points.size(); ++i) {
        const PointEvidence& point = evidence.points[i];
        const long double typed = TypedRaw(evidence, runPoints, i);
        const BudgetResult reading = ReadingAt(curve, typed, uReading, true, coverage);
        if (!reading.budget) {
            results.refusal =
                "no uncertainty at line " + std::to_string(point.line) + ": " + reading.refusal;
            return results;
        }
        const ReadingBudget& b = *reading.budget;
        CertificatePoint out;
        out.line = point.line;
        out.raw = typed;
        out.reference = point.y;
        // The value on the weighted curve. point.calculated belongs to the evidence's own fit and
        // would not match the coefficients printed.
        out.calculated = b.value;
        out.difference = b.value - point.y;
        out.standardUncertainty = b.combined;
        out.expanded = b.expanded;
        out.nuEffective = WholeNu(b.nuEffective);
        // Either list may be shorter than the points; the field then stays unset.
        if (i < fit.uncertainties.ref.size()) out.uReference = fit.uncertainties.ref[i];
        if (i < fit.uncertainties.raw.size()) out.uRaw = fit.uncertainties.raw[i];
        if (!previous.empty()) out.asFound = Horner(previous, typed);
        // Summed here from the weighted curve's differences, because evidence.statistics describes
        // the other fit.
        results.rss += out.difference * out.difference;
        results.maxAbsDifference = std::max(results.maxAbsDifference, std::fabs(out.difference));
        // Every term is known, so k and its probability are the same at every point; a finite
        // nu_eff (none arises today) would make the smallest one the statement's.
        if (first || (out.nuEffective &&
                      (!results.nuEffectiveMin || *out.nuEffective < *results.nuEffectiveMin))) {
            // These three move together, as they must describe the same point. The first point
            // sets them even without a nu_eff; after that only a smaller finite one replaces them,
            // an unset minimum counting as infinite.
            results.nuEffectiveMin = out.nuEffective;
            results.k = b.k;
            results.coverageProbability = b.coverage;
        }
        first = false;
        results.points.push_back(out);
    }
    return results;
}

}  // namespace vemtra
