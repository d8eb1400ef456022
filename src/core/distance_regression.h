// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Generalized distance regression: the fit when the raw readings are uncertain too. Each point
// (x_i, y_i) with u(x_i), u(y_i) has its footpoint x*_i on the curve, the one nearest in the
// metric of its uncertainties:
//   d_i^2 = min over x* of (x_i - x*)^2 / u(x_i)^2 + (y_i - P(x*))^2 / u(y_i)^2,
// and the coefficients minimize chi^2 = sum d_i^2. For a straight line this is the
// generalized distance regression of ISO/TS 28037 clause 7, for polynomials its Gauss-Newton
// form of ISO/TS 28038. Gauss-Newton on d works in the centred and scaled variable
// t = (x - centre) / scale (raw powers are far too ill-conditioned for it), from the exact
// weighted fit with u(y) alone; its Jacobian row is -(1, t*, t*^2, ...) / sqrt(u(y)^2 +
// P'(t*)^2 u(t)^2) at the footpoint. It stops when both the change of chi^2 and the change of
// every parameter relative to its standard uncertainty are below the tolerances, or after
// maxIterations (then converged is false and the last iterate is reported). The covariance is
// (J'J)^-1 at the converged point (the uncertainties are known: not scaled by chi^2 / nu).
//
// ISO/TS 28037 clause 7's example: x = 1.2, 1.9, 2.9, 4.0, 4.7, 5.9,
// y = 3.4, 4.4, 7.2, 8.5, 10.8, 13.5, u(x) = 0.2, u(y) = 0.2, 0.2, 0.2, 0.4, 0.4, 0.4 ->
// a = 0.5788, b = 2.1597, u(a) = 0.4764, u(b) = 0.1355, cov(a, b) = -0.0577,
// chi^2 = 2.743 at nu = 4, in a handful of iterations.
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/centred_basis.h"
#include "core/exact_value.h"
#include "core/uncertainty_model.h"

namespace vemtra {

struct DistanceOptions {
    int maxIterations = 100;
    long double objectiveTolerance = 1e-15L;  // relative change of chi^2
    long double stepTolerance = 1e-10L;       // parameter change / its standard uncertainty
};

struct DistanceRegression {
    std::string failure;  // why there is no fit (the starting fit singular or unavailable)
    bool converged = false;
    int iterations = 0;  // Gauss-Newton steps taken
    int order = 0, n = 0, p = 0, nu = 0;
    std::vector<long double> coefficients;  // powers of x, 0..order
    Matrix covariance;                      // of those
    CentredBasis basis;
    std::vector<long double> centredCoefficients;  // powers of t
    Matrix centredCovariance;                      // of those, (J'J)^-1
    long double chiSquared = 0;
    std::optional<long double> pValue;  // none when nu == 0
    std::optional<bool> consistent;
    std::vector<long double> footpoints;  // x*_i
};

// uncertainties as ResolveUncertainties gives them; without raw uncertainties every footpoint
// is the reading itself and the result is the weighted fit's. Throws PlatformError("Out of
// memory") as FitWeighted does.
DistanceRegression FitDistance(const std::vector<FitPoint>& points,
                               const PointUncertainties& uncertainties, int order,
                               const DistanceOptions& options = {});

}  // namespace vemtra
