// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_results.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fit_evidence.h"
#include "core/report.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

std::string OrderReason(const FitEvidence& evidence) {
    const OrderComparison& orders = evidence.orders;
    const std::string fitted = "Order " + std::to_string(evidence.order) + " was fitted as asked";
    if (orders.recommended == 0)
        return fitted + "; the comparison of orders 1 to 5 recommends none (" +
               orders.noRecommendation + ").";
    const std::string why =
        orders.recommended == orders.rows.back().order && orders.rows.size() > 1
            ? "every term up to it is significant at the 5 % level"
            : "the lowest order whose next term is not significant at the 5 % level (F-test)";
    if (orders.recommended == evidence.order)
        return fitted + ", the order the comparison of orders 1 to 5 recommends: " + why + ".";
    return fitted + "; the comparison of orders 1 to 5 recommends order " +
           std::to_string(orders.recommended) + ": " + why + ".";
}

long double Horner(const std::vector<long double>& c, long double x) {
    long double value = 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) value = value * x + *it;
    return value;
}

}  // namespace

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
    results.nuEffectiveMin = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < evidence.points.size(); ++i) {
        const PointEvidence& point = evidence.points[i];
        // The reading as typed; without the run's points, the fit's x and the offset.
        const bool known = i < runPoints.size() && !std::isnan(runPoints[i].raw);
        const long double typed = known             ? runPoints[i].raw
                                  : evidence.offset ? point.x + kMeOffset
                                                    : point.x;
        const EvaluationResult evaluated = Evaluate(evidence, typed, true);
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
        out.standardUncertainty = std::sqrt(fit * fit + standardU * standardU);
        out.expanded = results.k * out.standardUncertainty;
        const long double ratio = out.standardUncertainty / fit;
        const long double nuEff = p.nu * ratio * ratio * ratio * ratio;
        out.nuEffective =
            nuEff >= 1e6L ? 1000000 : static_cast<int>(std::floor(std::max(nuEff, 1.0L)));
        if (!previous.empty()) out.asFound = Horner(previous, typed);
        results.nuEffectiveMin = std::min(results.nuEffectiveMin, out.nuEffective);
        results.points.push_back(out);
    }
    results.coverageProbability = CoverageProbability(results.k, results.nuEffectiveMin);
    return results;
}

}  // namespace vemtra
