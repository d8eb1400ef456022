// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fit_evidence.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <new>

#include "core/exact_fit.h"
#include "core/exact_rounding.h"
#include "core/number_format.h"
#include "core/platform_error.h"
#include "core/report.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

constexpr long double kSignificance = 0.05L;

// Results out of range become 0 or infinity rather than exceptions; the arguments are always
// in the distributions' domains here.
using DistributionPolicy = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;
constexpr int kMaxTrustDigits = 19;

int TrustDigits(long double report, const mpq_class& exact) {
    if (exact == 0) return report == 0 ? kMaxTrustDigits : 0;
    if (!std::isfinite(report)) return 0;
    const ScaledInteger r = ToScaledInteger(report);
    mpq_class reportValue(r.integer);
    if (r.exponent >= 0)
        mpq_mul_2exp(reportValue.get_mpq_t(), reportValue.get_mpq_t(), r.exponent);
    else
        mpq_div_2exp(reportValue.get_mpq_t(), reportValue.get_mpq_t(), -r.exponent);
    const mpq_class relative = abs(mpq_class((reportValue - exact) / exact));
    const long double error = RoundRational(relative);
    if (error == 0) return kMaxTrustDigits;
    const long double digits = std::floor(-std::log10(error));
    if (digits <= 0) return 0;
    return digits >= kMaxTrustDigits ? kMaxTrustDigits : static_cast<int>(digits);
}

// A[k] = numerator[k] / det * 2^(ey - k ex) as an exact rational.
mpq_class ExactCoefficient(const ExactSolution& solution, long ex, long ey, int k) {
    mpq_class value(solution.numerator[k], solution.det);
    value.canonicalize();
    const long exponent = ey - k * ex;
    if (exponent >= 0)
        mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), exponent);
    else
        mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), -exponent);
    return value;
}

// Order summary of one exact solution.
struct OrderFigures {
    bool usable = false;  // nonsingular and nu >= 1
    int nu = 0;
    long double s = 0;
    std::optional<long double> adjustedRSquared;
    long double maxAbsDifference = 0;
};

// TSS * n / 2^(2 ey) = n sum Y^2 - (sum Y)^2, an integer.
mpz_class TotalSquaresTimesN(const ScaledPoints& points) {
    const mpz_class n = static_cast<unsigned long>(points.y.size());
    return n * points.sumY2 - points.sumY * points.sumY;
}

// 1 - (RSS / nu) / (TSS / (n - 1)); none when nu == 0 or TSS == 0.
std::optional<long double> AdjustedRSquared(const ScaledPoints& points,
                                            const ExactSolution& solution, int nu) {
    const mpz_class tssN = TotalSquaresTimesN(points);
    const long n = static_cast<long>(points.y.size());
    if (nu <= 0 || tssN == 0) return std::nullopt;
    // RSS = rssNum / det^2, TSS = tssN / n (common 2^(2 ey) cancels).
    const mpz_class den = solution.det * solution.det * tssN * nu;
    const mpz_class num = den - solution.rssNumerator * n * (n - 1);
    return RoundRatio(num, den, 0);
}

long double MaxAbsDifference(const ScaledPoints& points, const ExactSolution& solution) {
    return RoundRatio(solution.largestAbsResidual, solution.det, points.ey);
}

// The comparison of orders 1 to 5; the solution of the fitted order, when among them, is
// handed back so it is not solved twice.
OrderComparison CompareOrders(const ScaledPoints& points, int fittedOrder, ExactSolution& fitted) {
    OrderComparison comparison;
    const int n = static_cast<int>(points.y.size());
    if (n < 1) return comparison;
    // The order-0 fit (the mean) is the base of the first test: RSS_0 = TSS.
    const mpz_class tssN = TotalSquaresTimesN(points);
    mpq_class rssBelow(tssN, static_cast<unsigned long>(n));  // in units of 2^(2 ey)
    rssBelow.canonicalize();
    for (int order = 1; order <= kMaxEvidenceOrder; ++order) {
        const int nu = n - order - 1;
        if (nu < 1 || points.distinct < order + 1) break;
        ExactSolution solution = SolveExact(points, order, order == fittedOrder);
        if (solution.det == 0) break;
        OrderRow row;
        row.order = order;
        row.nu = nu;
        row.s =
            RoundSqrtRatio(solution.rssNumerator, solution.det * solution.det * nu, 2 * points.ey);
        row.adjustedRSquared = AdjustedRSquared(points, solution, nu);
        row.maxAbsDifference = MaxAbsDifference(points, solution);
        mpq_class rss(solution.rssNumerator, solution.det * solution.det);
        rss.canonicalize();
        if (rss == 0) {
            if (rssBelow != 0) row.pValue = 0.0L;
        } else {
            const mpq_class f = (rssBelow - rss) * nu / rss;
            const long double fValue = RoundRational(f);
            if (std::isfinite(fValue)) {
                row.fStatistic = fValue;
                const boost::math::fisher_f_distribution<long double, DistributionPolicy>
                    distribution(1, nu);
                row.pValue = boost::math::cdf(boost::math::complement(distribution, fValue));
            } else {
                row.pValue = 0.0L;  // beyond the 80-bit range: as significant as it gets
            }
        }
        comparison.rows.push_back(row);
        rssBelow = rss;
        if (order == fittedOrder) fitted = std::move(solution);
    }
    // The lowest order whose next term was tested and is not significant at 5 %; order 5 when
    // every term up to it is. Nothing when the test that would decide was not made.
    for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
        const bool last = i + 1 == comparison.rows.size();
        if (last) {
            // Order 5 is the highest; a curve through every point leaves a next term nothing
            // to explain.
            const int order = comparison.rows[i].order;
            if (order == kMaxEvidenceOrder || comparison.rows[i].s == 0)
                comparison.recommended = order;
            else
                comparison.noRecommendation =
                    "every term tested is significant, and the term of order " +
                    std::to_string(order + 1) +
                    " could not be tested (it leaves no degree of freedom, or too few distinct "
                    "rawdata values)";
            break;
        }
        const std::optional<long double> next = comparison.rows[i + 1].pValue;
        if (!next || *next >= kSignificance) {
            comparison.recommended = comparison.rows[i].order;
            break;
        }
    }
    if (comparison.rows.empty() && n >= 1)
        comparison.noRecommendation = "no order leaves a degree of freedom (nu >= 1)";
    return comparison;
}

FitEvidence Compute(const RunResult& run) {
    FitEvidence evidence;
    evidence.order = run.order;
    evidence.offset = run.offset;
    const ScaledPoints points = ScalePoints(run.points);
    const int n = static_cast<int>(run.points.size());
    const int p = run.order + 1;
    FitStatistics& statistics = evidence.statistics;
    statistics.n = n;
    statistics.p = p;
    statistics.nu = n - p;
    if (n == 0) {
        evidence.unavailable = "the input has no data points";
        return evidence;
    }
    if (points.tooWide) {
        // The limits ScalePoints applies, in its own terms.
        evidence.unavailable =
            "the values span too many orders of magnitude for the exact evidence: written as "
            "whole multiples of their smallest binary unit, the rawdata values (as fitted) may "
            "take at most " +
            std::to_string(kMaxScaledXBits) + " bits and the reference values at most " +
            std::to_string(kMaxScaledYBits) +
            " bits (for full 64-bit values, about 2^256 and 2^4096 between the largest and the "
            "smallest nonzero value)";
        return evidence;
    }
    if (n > 0) {
        const long double shift = run.offset ? kMeOffset : 0.0L;
        evidence.rawMin = points.xMin + shift;
        evidence.rawMax = points.xMax + shift;
        evidence.xMin = points.xMin;
        evidence.xMax = points.xMax;
    }
    ExactSolution solution;
    evidence.orders = CompareOrders(points, run.order, solution);
    if (solution.p == 0) solution = SolveExact(points, run.order);
    if (solution.det == 0) {
        evidence.singular = true;
        return evidence;
    }
    const int nu = statistics.nu;
    const long ex = points.ex, ey = points.ey;
    // With nu == 0 nothing is left to measure the scatter with; with RSS == 0 the points lie
    // on the curve and no scatter was measured: in both no uncertainty can be claimed.
    const bool scatter = nu > 0 && solution.rssNumerator != 0;
    if (nu <= 0)
        statistics.uncertaintyWithheld =
            "nu = 0: the curve passes through every point, so nothing is left to measure the "
            "scatter with";
    else if (!scatter)
        statistics.uncertaintyWithheld =
            "RSS = 0: the points lie exactly on the curve, so no scatter was measured (that "
            "is not zero uncertainty)";
    const mpz_class det2 = solution.det * solution.det;
    const mpz_class det3 = det2 * solution.det;

    for (int k = 0; k < p; ++k) {
        CoefficientEvidence coefficient;
        coefficient.power = k;
        coefficient.report = run.coefficients[static_cast<std::size_t>(k) + 1];
        const mpq_class exact = ExactCoefficient(solution, ex, ey, k);
        coefficient.exact = RoundRational(exact);
        coefficient.trustDigits = TrustDigits(coefficient.report, exact);
        // Cov[k][k] = RSS / nu * adj[k][k] / det * 2^(-2k ex).
        if (scatter)
            coefficient.uncertainty = RoundSqrtRatio(
                solution.rssNumerator * solution.adjugate[k][k], det3 * nu, 2 * ey - 2 * k * ex);
        evidence.coefficients.push_back(coefficient);
    }

    statistics.rss = RoundRatio(solution.rssNumerator, det2, 2 * ey);
    const mpz_class tssN = TotalSquaresTimesN(points);
    if (nu > 0) statistics.s = RoundSqrtRatio(solution.rssNumerator, det2 * nu, 2 * ey);
    if (tssN != 0) {
        const mpz_class den = det2 * tssN;
        statistics.rSquared = RoundRatio(den - solution.rssNumerator * n, den, 0);
    }
    statistics.adjustedRSquared = AdjustedRSquared(points, solution, nu);
    statistics.maxAbsDifference = MaxAbsDifference(points, solution);
    statistics.maxAbsDifferencePoint = n > 0 ? static_cast<int>(solution.largestResidual) : -1;
    statistics.conditionNumber = NormalConditionNumber(points, solution);
    if (scatter) {
        statistics.covariance.assign(p, std::vector<long double>(p));
        statistics.correlation.assign(p, std::vector<long double>(p));
        for (int j = 0; j < p; ++j)
            for (int k = 0; k < p; ++k) {
                const mpz_class& a = solution.adjugate[j][k];
                statistics.covariance[j][k] =
                    RoundRatio(solution.rssNumerator * a, det3 * nu, 2 * ey - (j + k) * ex);
                // adj[j][k] / sqrt(adj[j][j] adj[k][k]); the diagonal is positive.
                const long double magnitude =
                    RoundSqrtRatio(a * a, solution.adjugate[j][j] * solution.adjugate[k][k], 0);
                statistics.correlation[j][k] = sgn(a) < 0 ? -magnitude : magnitude;
            }
    }

    // h_i = sum_m G[m] X_i^m / det with G[m] = sum_{j+k=m} adj[j][k].
    std::vector<mpz_class> g(static_cast<std::size_t>(2 * p - 1));
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) g[static_cast<std::size_t>(j + k)] += solution.adjugate[j][k];
    evidence.points.reserve(static_cast<std::size_t>(n));
    mpz_class h, term, rest, num, den;
    const mpz_class det3Nu = det3 * nu;
    const mpz_class nuDet = solution.det * nu;
    for (int i = 0; i < n; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const FitPoint& point = run.points[index];
        const mpz_class& r = solution.residual[index];
        PointEvidence evidencePoint;
        evidencePoint.line = point.line;
        evidencePoint.x = point.x;
        evidencePoint.y = point.y;
        // Both rounded from the exact value, so neither inherits the other's rounding. r is
        // det (reference - calculated): the difference, calculated - reference, is -r / det.
        evidencePoint.difference = -RoundRatio(r, solution.det, ey);
        mpz_mul(term.get_mpz_t(), solution.det.get_mpz_t(), points.y[index].get_mpz_t());
        mpz_sub(term.get_mpz_t(), term.get_mpz_t(), r.get_mpz_t());
        evidencePoint.calculated = RoundRatio(term, solution.det, ey);
        HornerInteger(g, points.x[index], h);
        if (scatter) {
            // u_c^2 = s^2 h = RSS / nu * H / det.
            mpz_mul(term.get_mpz_t(), solution.rssNumerator.get_mpz_t(), h.get_mpz_t());
            evidencePoint.curveUncertainty = RoundSqrtRatio(term, det3Nu, 2 * ey);
            // e^2 / (s^2 (1 - h)) = R^2 nu det / (rssNum (det - H)).
            mpz_sub(rest.get_mpz_t(), solution.det.get_mpz_t(), h.get_mpz_t());
            if (rest != 0) {
                mpz_mul(num.get_mpz_t(), r.get_mpz_t(), r.get_mpz_t());
                mpz_mul(num.get_mpz_t(), num.get_mpz_t(), nuDet.get_mpz_t());
                mpz_mul(den.get_mpz_t(), solution.rssNumerator.get_mpz_t(), rest.get_mpz_t());
                const long double magnitude = RoundSqrtRatio(num, den, 0);
                evidencePoint.standardized = sgn(r) > 0 ? -magnitude : magnitude;
                mpz_mul_ui(term.get_mpz_t(), den.get_mpz_t(), 9);
                evidencePoint.suspectedOutlier = cmp(num, term) > 0;
            }
        }
        evidence.points.push_back(evidencePoint);
    }

    auto state = std::make_shared<ExactFitState>();
    state->ex = ex;
    state->ey = ey;
    state->nu = nu;
    solution.residual.clear();
    solution.residual.shrink_to_fit();
    state->solution = std::move(solution);
    evidence.exact = std::move(state);
    return evidence;
}

// x^power as an exact rational.
mpq_class ExactPower(const mpq_class& x, int power) {
    mpq_class result = 1;
    for (int i = 0; i < power; ++i) result *= x;
    return result;
}

mpq_class ExactValue(long double value) {
    const ScaledInteger scaled = ToScaledInteger(value);
    mpq_class result(scaled.integer);
    if (scaled.exponent >= 0)
        mpq_mul_2exp(result.get_mpq_t(), result.get_mpq_t(), scaled.exponent);
    else
        mpq_div_2exp(result.get_mpq_t(), result.get_mpq_t(), -scaled.exponent);
    return result;
}

mpq_class TimesPowerOfTwo(mpq_class value, long exponent) {
    if (exponent >= 0)
        mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), exponent);
    else
        mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), -exponent);
    return value;
}

// The prediction from the exact solution: value, u_c^2 and s^2 as exact rationals.
Prediction PredictExact(const ExactFitState& state, long double x) {
    const ExactSolution& solution = state.solution;
    const int p = solution.p;
    // X = x * 2^-ex, so that the scaled integer forms apply unchanged.
    const mpq_class scaledX = TimesPowerOfTwo(ExactValue(x), -state.ex);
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

// Ten significant digits, independent of the C locale.

}  // namespace

FitEvidence ComputeEvidence(const RunResult& run) {
    try {
        return Compute(run);
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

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
