// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reading_budget.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace vemtra {
namespace {

using DistributionPolicy = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;

}  // namespace

long double CoverageFactor95(std::optional<long double> nu) {
    if (!nu) {
        const boost::math::normal_distribution<long double, DistributionPolicy> normal;
        return boost::math::quantile(boost::math::complement(normal, 0.025L));
    }
    const boost::math::students_t_distribution<long double, DistributionPolicy> t(*nu);
    return boost::math::quantile(boost::math::complement(t, 0.025L));
}

long double CoverageProbability(long double k, std::optional<long double> nu) {
    if (!nu) {
        const boost::math::normal_distribution<long double, DistributionPolicy> normal;
        return 1 - 2 * boost::math::cdf(boost::math::complement(normal, k));
    }
    const boost::math::students_t_distribution<long double, DistributionPolicy> t(*nu);
    return 1 - 2 * boost::math::cdf(boost::math::complement(t, k));
}

void CombineBudget(ReadingBudget& budget, std::optional<int> nu, CoverageRule rule) {
    const long double shared = budget.curve * budget.curve + budget.scatter * budget.scatter;
    const long double variance =
        shared + budget.reading * budget.reading + budget.common * budget.common;
    budget.combined = std::sqrt(variance);
    budget.nuEffective.reset();
    if (nu && shared > 0) {
        // u_c^4 / (shared^2 / nu), as (u_c^2 / shared)^2 nu so that nothing overflows.
        const long double ratio = variance / shared;
        budget.nuEffective = ratio * ratio * static_cast<long double>(*nu);
    }
    budget.k = rule == CoverageRule::StudentT95 ? CoverageFactor95(budget.nuEffective) : 2.0L;
    budget.coverage = CoverageProbability(budget.k, budget.nuEffective);
    budget.expanded = budget.k * budget.combined;
}

BudgetResult ForwardBudget(const CalibrationCurve& curve, long double x0, long double uX0,
                           CoverageRule rule) {
    BudgetResult result;
    if (!std::isfinite(x0) || !std::isfinite(uX0) || uX0 < 0) {
        result.refusal = "the reading and its uncertainty must be finite, the uncertainty >= 0";
        return result;
    }
    if (curve.nu && *curve.nu <= 0) {
        result.refusal = "no scatter was measured: the curve passes through every point";
        return result;
    }
    ReadingBudget budget;
    budget.value = CurveValue(curve, x0);
    budget.sensitivity = CurveSlope(curve, x0);
    budget.curve = std::sqrt(CurveVariance(curve, x0));
    budget.reading = std::fabs(budget.sensitivity) * uX0;
    budget.common = curve.common;
    budget.scatter = curve.scatter;
    budget.extrapolated = x0 < curve.xMin || x0 > curve.xMax;
    CombineBudget(budget, curve.nu, rule);
    if (!std::isfinite(budget.value) || !std::isfinite(budget.expanded)) {
        result.refusal = "the value or its uncertainty lies beyond the 80-bit range";
        return result;
    }
    result.budget = budget;
    return result;
}

}  // namespace vemtra
