// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prediction.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/exact_fit.h"
#include "core/exact_rounding.h"
#include "core/exact_value.h"
#include "core/fit_evidence.h"
#include "core/number_format.h"
#include "core/platform_error.h"
#include "core/report.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

// Results out of range become 0 or infinity rather than exceptions; the arguments are always
// in the distribution's domain here.
using DistributionPolicy = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;

// x^power as an exact rational.
mpq_class ExactPower(const mpq_class& x, int power) {
    mpq_class result = 1;
    for (int i = 0; i < power; ++i) result *= x;
    return result;
}

// The prediction from the exact solution: value, u_c^2 and s^2 as exact rationals.
Prediction PredictExact(const ExactFitState& state, long double x) {
    const ExactSolution& solution = state.solution;
    const int p = solution.p;
    // X = x * 2^-ex, so that the scaled integer forms apply unchanged.
    const mpq_class scaledX = TimesPowerOfTwo(ExactRational(x), -state.ex);
    mpq_class value = 0;
    for (int k = 0; k < p; ++k) value += solution.numerator[k] * ExactPower(scaledX, k);
    value /= solution.det;
    mpq_class h = 0;
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) h += solution.adjugate[j][k] * ExactPower(scaledX, j + k);
    const mpz_class det2 = solution.det * solution.det;
    mpq_class s2(solution.rssNumerator, det2 * state.nu);
    s2.canonicalize();
    const mpq_class curve2 = s2 * h / solution.det;
    const mpq_class prediction2 = curve2 + s2;
    Prediction prediction;
    prediction.value = RoundRational(value, state.ey);
    prediction.curveUncertainty = RoundSqrtRatio(curve2.get_num(), curve2.get_den(), 2 * state.ey);
    prediction.predictionUncertainty =
        RoundSqrtRatio(prediction2.get_num(), prediction2.get_den(), 2 * state.ey);
    return prediction;
}

// From the rounded coefficients and covariance, when no exact solution came with them.
Prediction PredictRounded(const FitEvidence& evidence, long double x) {
    Prediction prediction;
    const std::size_t p = evidence.coefficients.size();
    std::vector<long double> v(p);
    long double power = 1;
    for (std::size_t k = 0; k < p; ++k) {
        v[k] = power;
        prediction.value += evidence.coefficients[k].exact * power;
        power *= x;
    }
    long double curve2 = 0;
    for (std::size_t j = 0; j < p; ++j)
        for (std::size_t k = 0; k < p; ++k)
            curve2 += v[j] * evidence.statistics.covariance[j][k] * v[k];
    if (curve2 < 0) curve2 = 0;
    const long double s = evidence.statistics.s.value_or(0);
    prediction.curveUncertainty = std::sqrt(curve2);
    prediction.predictionUncertainty = std::sqrt(curve2 + s * s);
    return prediction;
}

}  // namespace

EvaluationResult Evaluate(const FitEvidence& evidence, long double rawReading, bool extrapolate,
                          Coverage coverage) {
    EvaluationResult result;
    if (!std::isfinite(rawReading)) {
        result.refusal = "the reading is not a finite number";
        return result;
    }
    if (!evidence.unavailable.empty()) {
        result.refusal = "no evidence: " + evidence.unavailable;
        return result;
    }
    if (evidence.singular || evidence.coefficients.empty()) {
        result.refusal = std::string("no curve: ") + kSingularReason;
        return result;
    }
    const int nu = evidence.statistics.nu;
    if (nu <= 0) {
        result.refusal =
            "no uncertainty: the curve passes through every point (no degrees of freedom)";
        return result;
    }
    if (!evidence.statistics.uncertaintyWithheld.empty()) {
        result.refusal =
            "no uncertainty: the points lie exactly on the curve (RSS = 0), so no scatter was "
            "measured and U cannot come from the scatter alone";
        return result;
    }
    // The reading as the run would have used it.
    const long double x = evidence.offset ? rawReading - kMeOffset : rawReading;
    const bool outside = x < evidence.xMin || x > evidence.xMax;
    if (!extrapolate && outside) {
        result.refusal = "the reading " + SignificantText(rawReading, 10) +
                         " lies outside the calibrated range " +
                         SignificantText(evidence.rawMin, 10) + " to " +
                         SignificantText(evidence.rawMax, 10) + "; extrapolation was not asked for";
        return result;
    }
    try {
        Prediction prediction =
            evidence.exact ? PredictExact(*evidence.exact, x) : PredictRounded(evidence, x);
        if (coverage == Coverage::StudentT95) {
            const boost::math::students_t_distribution<long double, DistributionPolicy> t(nu);
            prediction.k = boost::math::quantile(boost::math::complement(t, 0.025L));
        } else {
            prediction.k = 2;
        }
        prediction.expanded = prediction.k * prediction.predictionUncertainty;
        prediction.nu = nu;
        prediction.coverageProbability = CoverageProbability(prediction.k, nu);
        prediction.extrapolated = outside;
        if (!std::isfinite(prediction.value) || !std::isfinite(prediction.expanded)) {
            result.refusal = "the value at the reading " + SignificantText(rawReading, 10) +
                             " is not a finite number (beyond the 80-bit range)";
            return result;
        }
        result.prediction = prediction;
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
    return result;
}

}  // namespace vemtra
