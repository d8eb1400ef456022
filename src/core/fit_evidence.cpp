// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fit_evidence.h"

#include <cmath>
#include <new>

#include "core/centred_basis.h"
#include "core/exact_fit.h"
#include "core/exact_rounding.h"
#include "core/outlier_rule.h"
#include "core/platform_error.h"
#include "core/report.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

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

// The points' curve uncertainties and studentized residuals, rounded from the leading bits of
// the exact integers where that decides the 80-bit value (core/exact_rounding.h), from exact
// products only where a rounding boundary lies too close: thousands of points then cost no big
// multiplication each.
struct Studentized {
    long double internal = 0;             // |e| / (s sqrt(1 - h))
    std::optional<long double> external;  // |t|, core/outlier_rule.h
};

class PointRounding {
  public:
    PointRounding(const ExactSolution& solution, int nu) : solution_(solution), nu_(nu) {
        if (nu <= 0 || solution.rssNumerator == 0) return;
        det3Nu_ = solution.det * solution.det * solution.det * nu;
        rss_ = LeadingBits(solution.rssNumerator, rssScale_);
        det3NuLeading_ = LeadingBits(det3Nu_, det3NuScale_);
        long detScale = 0;
        detOverRss_ = LeadingBits(solution.det, detScale) / rss_;
        detOverRssScale_ = detScale - rssScale_;
    }

    // u_c = sqrt(RSS / nu * H / det) * 2^(exponent / 2), H = det h > 0.
    long double CurveUncertainty(const mpz_class& h, long exponent) {
        long double result = 0;
        if (h != 0) {
            long scale = 0;
            const Quad leading = LeadingBits(h, scale);
            // Three truncations and two roundings: within a relative 2^-110.
            if (RoundSqrtApproximation(rss_ * leading / det3NuLeading_,
                                       rssScale_ + scale - det3NuScale_ + exponent, result))
                return result;
        }
        mpz_mul(term_.get_mpz_t(), solution_.rssNumerator.get_mpz_t(), h.get_mpz_t());
        return RoundSqrtRatio(term_, det3Nu_, exponent);
    }

    // From R (reference - curve, times det) and rest = det (1 - h) > 0, with
    // u = R^2 det / (rssNum rest) = e^2 / (RSS (1 - h)): internal^2 = nu u, external^2 =
    // (nu - 1) u / (1 - u).
    Studentized Residuals(const mpz_class& r, const mpz_class& rest) {
        Studentized z;
        if (r != 0 && Quick(r, rest, z)) return z;
        // a = R^2 det, b = rest rssNum: internal^2 = a nu / b.
        mpz_mul(a_.get_mpz_t(), r.get_mpz_t(), r.get_mpz_t());
        mpz_mul(a_.get_mpz_t(), a_.get_mpz_t(), solution_.det.get_mpz_t());
        mpz_mul(b_.get_mpz_t(), solution_.rssNumerator.get_mpz_t(), rest.get_mpz_t());
        mpz_mul_ui(term_.get_mpz_t(), a_.get_mpz_t(), static_cast<unsigned long>(nu_));
        z.internal = RoundSqrtRatio(term_, b_, 0);
        z.external = StudentizedMagnitude(a_, b_, nu_);
        return z;
    }

  private:
    bool Quick(const mpz_class& r, const mpz_class& rest, Studentized& z) const {
        long rScale = 0, restScale = 0;
        const Quad leadingR = LeadingBits(r, rScale);
        // u = this * 2^scale within a relative 2^-109 (five truncations, four roundings).
        const Quad u = leadingR * leadingR * detOverRss_ / LeadingBits(rest, restScale);
        const long scale = 2 * rScale + detOverRssScale_ - restScale;
        if (!RoundSqrtApproximation(u * nu_, scale, z.internal)) return false;
        if (nu_ < 2) return true;
        if (scale < -16300 || scale > 4) return false;
        // 1 - u at least 1/64 keeps its relative error within 2^-103.
        const Quad whole = u * static_cast<Quad>(std::ldexp(1.0L, static_cast<int>(scale)));
        const Quad rest1 = 1 - whole;
        if (!(rest1 >= static_cast<Quad>(0.015625L))) return false;
        long double external = 0;
        if (!RoundSqrtApproximation(u * (nu_ - 1) / rest1, scale, external)) return false;
        z.external = external;
        return true;
    }

    const ExactSolution& solution_;
    int nu_;
    mpz_class det3Nu_, term_, a_, b_;
    Quad rss_ = 1, det3NuLeading_ = 1, detOverRss_ = 1;
    long rssScale_ = 0, det3NuScale_ = 0, detOverRssScale_ = 0;
};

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
    if (solution.p == 0) solution = SolveExact(points, run.order, false);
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
    statistics.centredConditionNumber = CentredConditionNumber(run.points, {}, run.order);
    OutlierRule rule = OutlierRuleFor(static_cast<std::size_t>(n), nu);
    if (scatter) statistics.outlierCritical = rule.critical;
    statistics.outlierRule =
        scatter ? std::move(rule.words) : "no outlier test: " + statistics.uncertaintyWithheld;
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
    PointRounding rounding(solution, nu);
    mpz_class v, r, h, rest;
    for (int i = 0; i < n; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const FitPoint& point = run.points[index];
        // R_i again, as SolveExact finds it: cheaper than keeping thousands of them.
        HornerInteger(solution.numerator, points.x[index], v);
        mpz_mul(r.get_mpz_t(), solution.det.get_mpz_t(), points.y[index].get_mpz_t());
        mpz_sub(r.get_mpz_t(), r.get_mpz_t(), v.get_mpz_t());
        PointEvidence& evidencePoint = evidence.points.emplace_back();
        evidencePoint.line = point.line;
        evidencePoint.x = point.x;
        evidencePoint.y = point.y;
        // Both rounded from the exact value, so neither inherits the other's rounding. r is
        // det (reference - calculated): the difference, calculated - reference, is -r / det.
        evidencePoint.difference = -RoundRatio(r, solution.det, ey);
        evidencePoint.calculated = RoundRatio(v, solution.det, ey);
        if (!scatter) continue;
        HornerInteger(g, points.x[index], h);
        evidencePoint.curveUncertainty = rounding.CurveUncertainty(h, 2 * ey);
        mpz_sub(rest.get_mpz_t(), solution.det.get_mpz_t(), h.get_mpz_t());
        if (rest == 0) continue;
        const Studentized z = rounding.Residuals(r, rest);
        evidencePoint.standardized = sgn(r) > 0 ? -z.internal : z.internal;
        if (z.external) {
            evidencePoint.studentized = sgn(r) > 0 ? -*z.external : *z.external;
            evidencePoint.suspectedOutlier = Beyond(*z.external, statistics.outlierCritical);
        }
    }

    auto state = std::make_shared<ExactFitState>();
    state->ex = ex;
    state->ey = ey;
    state->nu = nu;
    state->solution = std::move(solution);
    evidence.exact = std::move(state);
    return evidence;
}

}  // namespace

FitEvidence ComputeEvidence(const RunResult& run) {
    try {
        return Compute(run);
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

}  // namespace vemtra
