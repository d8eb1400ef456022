// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calibration when the uncertainties of the points are known: one result that the
// evidence text, JSON, the readings, the bands and the window all read.
//
// Only u(y) given: the exact weighted least-squares fit ("wls"). u(x) given too (a file's
// u_raw or --u-raw): the generalized distance regression ("gdr"), started from that weighted
// fit. The covariance is the known one, (X'WX)^-1 or (J'J)^-1; the one scaled by chi^2 / nu
// stands beside it. The common part of u(y) is not in the weights: it goes whole into every
// reading's budget (CalibrationCurve::common).
//   x = 1..6, y = 3.3, 5.6, 7.1, 9.3, 10.7, 12.1 with --u-ref 0.5 at order 1
//     -> method "wls", coefficients 28/15, 123/70 (to the 80-bit data), chi^2 = 1.665, nu = 4,
//        p = 0.797, consistent
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/calibration_curve.h"
#include "core/distance_regression.h"
#include "core/exact_value.h"
#include "core/outlier_rule.h"
#include "core/uncertainty_model.h"
#include "core/weighted_fit.h"
#include "core/weighted_orders.h"

namespace vemtra {

struct KnownUncertaintyFit {
    // Why there is no fit: the uncertainties could not be resolved (counts, a zero u), the
    // values span too many orders of magnitude, or the system is singular.
    std::string error;
    std::string method;  // "wls" or "gdr"
    PointUncertainties uncertainties;
    int order = 0, n = 0, p = 0, nu = 0;
    std::vector<int> lines;  // each point's input line, counted from 1 (FitPoint::line)
    std::vector<long double> coefficients;  // powers 0..order of x as the fit used it
    Matrix covariance;                      // known: not scaled by the residuals
    Matrix scaledCovariance;                // scaled by chi^2 / nu; empty when nu == 0
    long double chiSquared = 0;
    std::optional<long double> pValue;  // P(chi^2_nu >= chi^2); none when nu == 0
    std::optional<bool> consistent;     // p >= 0.05
    int iterations = 0;                 // Gauss-Newton steps ("gdr"; 0 for "wls")
    bool converged = true;
    // The exact weighted solution ("wls"): its coefficients' exact values for the JSON.
    std::shared_ptr<const WeightedSolution> exact;
    CalibrationCurve curve;                // with the known covariance and the common part
    WeightedOrderComparison orders;        // chi^2 difference test (on u(y))
    std::optional<OutlierCheck> outliers;  // "wls" only
};

// points as the run used them (RunResult::points), order the run's. asked.GivesReference()
// must hold. Throws PlatformError as FitWeighted does.
KnownUncertaintyFit FitWithKnownUncertainties(const std::vector<FitPoint>& points, int order,
                                              const UncertaintySpec& asked);

}  // namespace vemtra
