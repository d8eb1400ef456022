// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/weighted_fit.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>
#include <limits>
#include <new>

#include "core/exact_rounding.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr int kMaxPower = 2 * kMaxEvidenceOrder;
// Weights that span more than 2^1024 (1e308) between the smallest and the largest are not a
// calibration's; the bound keeps the exact sums' size in check.
constexpr long kMaxWeightBits = 1024;

using DistributionPolicy = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;

WeightedFit Fit(const std::vector<FitPoint>& points, const std::vector<long double>& weights,
                int order) {
    WeightedFit fit;
    fit.order = order;
    fit.n = static_cast<int>(points.size());
    fit.p = order + 1;
    fit.nu = fit.n - fit.p;
    auto data = std::make_shared<WeightedPoints>(ScaleWeighted(points, weights));
    if (data->tooWide) {
        fit.unavailable =
            "the raw readings, reference values or weights span too many orders of magnitude "
            "for the exact weighted fit";
        return fit;
    }
    auto solution = std::make_shared<WeightedSolution>(SolveWeighted(std::move(data), order));
    if (solution->solution.det == 0) {
        fit.singular = true;
        return fit;
    }
    for (int k = 0; k <= order; ++k)
        fit.coefficients.push_back(RoundRational(ExactCoefficient(*solution, k)));
    const RationalMatrix covariance = ExactCovariance(*solution);
    fit.covariance = RoundedMatrix(covariance);
    const mpq_class chiSquared = ExactChiSquared(*solution);
    fit.chiSquared = RoundRational(chiSquared);
    if (fit.nu > 0) {
        const mpq_class factor = chiSquared / fit.nu;
        RationalMatrix scaled = covariance;
        for (auto& row : scaled)
            for (mpq_class& cell : row) cell *= factor;
        fit.scaledCovariance = RoundedMatrix(scaled);
        fit.pValue = ChiSquaredPValue(fit.chiSquared, fit.nu);
        fit.consistent = *fit.pValue >= kConsistencyLevel;
    }
    fit.exact = std::move(solution);
    return fit;
}

}  // namespace

WeightedPoints ScaleWeighted(const std::vector<FitPoint>& points,
                             const std::vector<long double>& weights) {
    WeightedPoints data;
    data.points = ScalePoints(points);
    if (data.points.tooWide) {
        data.tooWide = true;
        return data;
    }
    ScaledPoints& scaled = data.points;
    if (weights.empty()) return data;  // unit weights: the sums are the unweighted ones
    if (weights.size() != points.size()) RaiseRangeCheck();
    std::vector<ScaledInteger> ws;
    ws.reserve(weights.size());
    long ew = std::numeric_limits<long>::max(), top = std::numeric_limits<long>::min();
    for (const long double w : weights) {
        if (!(w > 0)) throw PlatformError(kInvalidFloatingPointOperation);
        ws.push_back(ToScaledInteger(w));
        ew = std::min(ew, ws.back().exponent);
        top = std::max(top, ws.back().exponent + static_cast<long>(mpz_sizeinbase(
                                                     ws.back().integer.get_mpz_t(), 2)));
    }
    data.ew = ws.empty() ? 0 : ew;
    if (!ws.empty() && top - ew > kMaxWeightBits) {
        data.tooWide = true;
        return data;
    }
    data.weight.reserve(ws.size());
    for (const ScaledInteger& w : ws) data.weight.push_back(ShiftLeft(w.integer, w.exponent - ew));

    scaled.powerSums.assign(kMaxPower + 1, 0);
    scaled.momentSums.assign(kMaxEvidenceOrder + 1, 0);
    mpz_class term, x, y;
    for (std::size_t i = 0; i < points.size(); ++i) {
        IntegerOf(scaled.x[i], x);
        IntegerOf(scaled.y[i], y);
        term = data.weight[i];
        for (int k = 0; k <= kMaxPower; ++k) {
            if (k > 0) mpz_mul(term.get_mpz_t(), term.get_mpz_t(), x.get_mpz_t());
            scaled.powerSums[k] += term;
            if (k <= kMaxEvidenceOrder)
                mpz_addmul(scaled.momentSums[k].get_mpz_t(), term.get_mpz_t(), y.get_mpz_t());
        }
    }
    return data;
}

WeightedSolution SolveWeighted(std::shared_ptr<const WeightedPoints> data, int order) {
    WeightedSolution result;
    result.solution = SolveExact(data->points, order, Residuals::All);
    if (result.solution.det != 0) {
        const std::vector<mpz_class>& r = result.solution.residual;
        mpz_class square;
        for (std::size_t i = 0; i < r.size(); ++i) {
            mpz_mul(square.get_mpz_t(), r[i].get_mpz_t(), r[i].get_mpz_t());
            if (data->weight.empty())
                result.chiNumerator += square;
            else
                mpz_addmul(result.chiNumerator.get_mpz_t(), square.get_mpz_t(),
                           data->weight[i].get_mpz_t());
        }
    }
    result.data = std::move(data);
    return result;
}

mpq_class ExactCoefficient(const WeightedSolution& solution, int power) {
    const ScaledPoints& points = solution.data->points;
    mpq_class value(solution.solution.numerator[power], solution.solution.det);
    value.canonicalize();
    return TimesPowerOfTwo(value, points.ey - power * points.ex);
}

RationalMatrix ExactCovariance(const WeightedSolution& solution) {
    // (X'WX)[j][k] = S[j][k] 2^(ew + (j+k) ex), so its inverse is adj / det 2^-(ew + (j+k) ex).
    const ExactSolution& s = solution.solution;
    const long ex = solution.data->points.ex, ew = solution.data->ew;
    RationalMatrix covariance(s.p, std::vector<mpq_class>(s.p));
    for (int j = 0; j < s.p; ++j)
        for (int k = 0; k < s.p; ++k) {
            mpq_class cell(s.adjugate[j][k], s.det);
            cell.canonicalize();
            covariance[j][k] = TimesPowerOfTwo(cell, -(ew + (j + k) * ex));
        }
    return covariance;
}

mpq_class ExactChiSquared(const WeightedSolution& solution) {
    const ExactSolution& s = solution.solution;
    mpq_class value(solution.chiNumerator, s.det * s.det);
    value.canonicalize();
    return TimesPowerOfTwo(value, solution.data->ew + 2 * solution.data->points.ey);
}

long double ChiSquaredPValue(long double chiSquared, int nu) {
    if (!std::isfinite(chiSquared)) return 0.0L;
    const boost::math::chi_squared_distribution<long double, DistributionPolicy> distribution(nu);
    return boost::math::cdf(boost::math::complement(distribution, chiSquared));
}

WeightedFit FitWeighted(const std::vector<FitPoint>& points,
                        const std::vector<long double>& weights, int order) {
    if (order < 0 || order > kMaxEvidenceOrder) RaiseRangeCheck();
    try {
        return Fit(points, weights, order);
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

}  // namespace vemtra
