// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/order_comparison.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>

#include "core/exact_fit.h"
#include "core/exact_rounding.h"

namespace vemtra {
namespace {

constexpr long double kSignificance = 0.05L;

// Results out of range become 0 or infinity rather than exceptions; the arguments are always
// in the distribution's domain here.
using DistributionPolicy = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;

}  // namespace

OrderComparison CompareOrders(const ScaledPoints& points, int fittedOrder,
                              ExactSolution& fittedSolution) {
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
        // The fitted order's largest residual comes from the caller's pass over the points.
        const bool fitted = order == fittedOrder;
        ExactSolution solution =
            SolveExact(points, order, fitted ? Residuals::None : Residuals::Largest);
        if (solution.det == 0) break;
        OrderRow row;
        row.order = order;
        row.nu = nu;
        row.s =
            RoundSqrtRatio(solution.rssNumerator, solution.det * solution.det * nu, 2 * points.ey);
        row.adjustedRSquared = AdjustedRSquared(points, solution, nu);
        if (!fitted) row.maxAbsDifference = MaxAbsDifference(points, solution);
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
        if (fitted) fittedSolution = std::move(solution);
    }
    // The lowest order whose next term was tested and is not significant at 5 %. Nothing when
    // the test that would decide was not made.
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
    if (comparison.rows.empty())
        comparison.noRecommendation = "no order leaves a degree of freedom (nu >= 1)";
    return comparison;
}

}  // namespace vemtra
