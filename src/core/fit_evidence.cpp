// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fit_evidence.h"

#include <cmath>
#include <new>

#include "core/centred_basis.h"
#include "core/exact_fit.h"
#include "core/exact_rounding.h"
#include "core/outlier_rule.h"
#include "core/platform_error.h"
#include "core/point_evidence.h"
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
    if (solution.p == 0) solution = SolveExact(points, run.order, Residuals::None);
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

    PointsEvidence pointsEvidence =
        EvidenceOfPoints({&run.points, &points, &solution, nu, statistics.outlierCritical});
    evidence.points = std::move(pointsEvidence.records);
    solution.largestAbsResidual = std::move(pointsEvidence.largestAbsResidual);
    solution.largestResidual = pointsEvidence.largestResidual;
    statistics.maxAbsDifference = MaxAbsDifference(points, solution);
    statistics.maxAbsDifferencePoint = static_cast<int>(solution.largestResidual);
    for (OrderRow& row : evidence.orders.rows)
        if (row.order == run.order) row.maxAbsDifference = statistics.maxAbsDifference;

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
