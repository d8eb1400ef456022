// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fitted curve as the readings use it: its coefficients in raw powers (the ones every output
// shows), their covariance held in the centred and scaled basis (where v' Cov v keeps its
// digits; in raw powers it cancels to nothing), and what else a reading's budget needs: the
// scatter s of an unweighted fit, the degrees of freedom of the curve term, the common part.
// Values are exact from the 80-bit numbers and rounded once.
//
// From the unweighted fit of (0, 1), (1, 3), (2, 7), (3, 13) at order 1: P(x) = 4x, s^2 = 2,
// nu = 2, and at x = 1 the curve's variance v' Cov v = s^2 h(1) = 2 * 3/10 = 3/5.
#include <optional>
#include <vector>

#include "core/centred_basis.h"
#include "core/distance_regression.h"
#include "core/exact_value.h"
#include "core/weighted_fit.h"

namespace vemtra {

struct CalibrationCurve {
    std::vector<long double> coefficients;  // powers of x, 0..order
    CentredBasis basis;
    Matrix centredCovariance;  // covariance of the coefficients of the same curve in powers of t
    // Degrees of freedom of the curve term (and of the scatter, which shares its s^2); none
    // when the uncertainties are known (infinite).
    std::optional<int> nu;
    long double scatter = 0;  // s, the residual standard deviation (unweighted fits only)
    long double common = 0;   // the fully correlated part of the reference values' uncertainty
    long double xMin = 0, xMax = 0;  // the calibrated range of the raw readings
};

// Unweighted fit (FitWeighted without weights): Cov = s^2 (X'X)^-1 with nu, scatter s; with
// nu == 0 no s^2 was measured and readings refuse the curve.
CalibrationCurve CurveFromUnweighted(const WeightedFit& fit, long double common = 0);
// Weighted fit: Cov = (X'WX)^-1, known (no nu); or scaled by chi^2 / nu, with nu (when nu >= 1).
CalibrationCurve CurveFromWeighted(const WeightedFit& fit, bool scaledByChiSquared,
                                   long double common = 0);
// Distance regression: its covariance, known.
CalibrationCurve CurveFromDistance(const DistanceRegression& fit, long double xMin,
                                   long double xMax, long double common = 0);

mpq_class ExactCurveValue(const CalibrationCurve& curve, const mpq_class& x);
mpq_class ExactCurveSlope(const CalibrationCurve& curve, const mpq_class& x);
long double CurveValue(const CalibrationCurve& curve, long double x);
long double CurveSlope(const CalibrationCurve& curve, long double x);     // P'(x)
long double CurveVariance(const CalibrationCurve& curve, long double x);  // v' Cov v, >= 0

}  // namespace vemtra
