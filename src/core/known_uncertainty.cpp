// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/known_uncertainty.h"

#include <algorithm>

#include "core/fit_evidence.h"

namespace vemtra {
namespace {

void TakeWeighted(KnownUncertaintyFit& fit, const WeightedFit& weighted) {
    fit.coefficients = weighted.coefficients;
    fit.covariance = weighted.covariance;
    fit.scaledCovariance = weighted.scaledCovariance;
    fit.chiSquared = weighted.chiSquared;
    fit.pValue = weighted.pValue;
    fit.consistent = weighted.consistent;
    fit.exact = weighted.exact;
    fit.curve = CurveFromWeighted(weighted, false, fit.uncertainties.common);
}

void TakeDistance(KnownUncertaintyFit& fit, const DistanceRegression& distance,
                  const std::vector<FitPoint>& points) {
    fit.coefficients = distance.coefficients;
    fit.covariance = distance.covariance;
    if (distance.nu > 0) {
        // The same scaling the weighted fit shows beside its known covariance.
        const long double factor = distance.chiSquared / distance.nu;
        fit.scaledCovariance = distance.covariance;
        for (auto& row : fit.scaledCovariance)
            for (long double& cell : row) cell *= factor;
    }
    fit.chiSquared = distance.chiSquared;
    fit.pValue = distance.pValue;
    fit.consistent = distance.consistent;
    fit.iterations = distance.iterations;
    fit.converged = distance.converged;
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(),
                            [](const FitPoint& a, const FitPoint& b) { return a.x < b.x; });
    fit.curve = CurveFromDistance(distance, low->x, high->x, fit.uncertainties.common);
}

}  // namespace

KnownUncertaintyFit FitWithKnownUncertainties(const std::vector<FitPoint>& points, int order,
                                              const UncertaintySpec& asked) {
    KnownUncertaintyFit fit;
    fit.order = order;
    fit.n = static_cast<int>(points.size());
    fit.p = order + 1;
    fit.nu = fit.n - fit.p;
    fit.lines.reserve(points.size());
    for (const FitPoint& point : points) fit.lines.push_back(point.line);
    ResolvedUncertainties resolved = ResolveUncertainties(asked, points);
    if (!resolved.value) {
        fit.error = resolved.error;
        return fit;
    }
    fit.uncertainties = std::move(*resolved.value);
    fit.method = fit.uncertainties.HasRaw() ? "gdr" : "wls";

    const WeightedFit weighted = FitWeighted(points, fit.uncertainties.weight, order);
    if (!weighted.unavailable.empty()) {
        fit.error = weighted.unavailable;
        return fit;
    }
    if (weighted.singular) {
        fit.error = kSingularReason;
        return fit;
    }
    if (fit.method == "wls") {
        TakeWeighted(fit, weighted);
        fit.outliers = CheckOutliers(weighted);
    } else {
        const DistanceRegression distance = FitDistance(points, fit.uncertainties, order);
        if (!distance.failure.empty()) {
            fit.error = distance.failure;
            return fit;
        }
        TakeDistance(fit, distance, points);
    }
    fit.orders = CompareOrdersByChiSquared(points, fit.uncertainties.weight);
    return fit;
}

}  // namespace vemtra
