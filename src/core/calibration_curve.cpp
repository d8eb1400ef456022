// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calibration_curve.h"

namespace vemtra {
namespace {

CalibrationCurve FromExact(const WeightedFit& fit, const mpq_class& factor, long double common) {
    CalibrationCurve curve;
    curve.coefficients = fit.coefficients;
    curve.common = common;
    const ScaledPoints& points = fit.exact->data->points;
    curve.xMin = points.xMin;
    curve.xMax = points.xMax;
    curve.basis = ChooseCentredBasis(curve.xMin, curve.xMax);
    RationalMatrix covariance = ExactCovariance(*fit.exact);
    for (auto& row : covariance)
        for (mpq_class& cell : row) cell *= factor;
    curve.centredCovariance =
        RoundedMatrix(Congruence(RawToCentred(curve.basis, fit.p), covariance));
    return curve;
}

// The curve's coefficients, exact.
std::vector<mpq_class> Coefficients(const CalibrationCurve& curve) {
    return ExactRationals(curve.coefficients);
}

}  // namespace

CalibrationCurve CurveFromUnweighted(const WeightedFit& fit, long double common) {
    if (fit.nu <= 0) {  // no scatter measured: a curve without uncertainty, refused by readings
        CalibrationCurve curve = FromExact(fit, 0, common);
        curve.nu = 0;
        return curve;
    }
    const mpq_class s2 = ExactChiSquared(*fit.exact) / fit.nu;
    CalibrationCurve curve = FromExact(fit, s2, common);
    curve.nu = fit.nu;
    curve.scatter = RoundSqrtRatio(s2.get_num(), s2.get_den(), 0);
    return curve;
}

CalibrationCurve CurveFromWeighted(const WeightedFit& fit, bool scaledByChiSquared,
                                   long double common) {
    if (!scaledByChiSquared || fit.nu <= 0) return FromExact(fit, 1, common);
    CalibrationCurve curve = FromExact(fit, ExactChiSquared(*fit.exact) / fit.nu, common);
    curve.nu = fit.nu;
    return curve;
}

CalibrationCurve CurveFromDistance(const DistanceRegression& fit, long double xMin,
                                   long double xMax, long double common) {
    CalibrationCurve curve;
    curve.coefficients = fit.coefficients;
    curve.basis = fit.basis;
    curve.centredCovariance = fit.centredCovariance;
    curve.common = common;
    curve.xMin = xMin;
    curve.xMax = xMax;
    return curve;
}

mpq_class ExactCurveValue(const CalibrationCurve& curve, const mpq_class& x) {
    return HornerExact(Coefficients(curve), x);
}

mpq_class ExactCurveSlope(const CalibrationCurve& curve, const mpq_class& x) {
    std::vector<mpq_class> derivative;
    for (std::size_t k = 1; k < curve.coefficients.size(); ++k)
        derivative.push_back(ExactRational(curve.coefficients[k]) * static_cast<unsigned long>(k));
    return HornerExact(derivative, x);
}

long double CurveValue(const CalibrationCurve& curve, long double x) {
    return RoundRational(ExactCurveValue(curve, ExactRational(x)));
}

long double CurveSlope(const CalibrationCurve& curve, long double x) {
    return RoundRational(ExactCurveSlope(curve, ExactRational(x)));
}

long double CurveVariance(const CalibrationCurve& curve, long double x) {
    const mpq_class t =
        (ExactRational(x) - ExactRational(curve.basis.centre)) / ExactRational(curve.basis.scale);
    const std::size_t p = curve.centredCovariance.size();
    std::vector<mpq_class> v(p);
    mpq_class power = 1;
    for (std::size_t j = 0; j < p; ++j) {
        v[j] = power;
        power *= t;
    }
    mpq_class variance = 0;
    for (std::size_t j = 0; j < p; ++j)
        for (std::size_t k = 0; k < p; ++k)
            variance += v[j] * ExactRational(curve.centredCovariance[j][k]) * v[k];
    return variance > 0 ? RoundRational(variance) : 0.0L;
}

}  // namespace vemtra
