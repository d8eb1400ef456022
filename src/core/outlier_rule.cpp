// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/outlier_rule.h"

#include <boost/math/distributions/students_t.hpp>
#include <charconv>
#include <new>

#include "core/platform_error.h"

namespace vemtra {
namespace {

using DistributionPolicy = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;

std::string Short(long double value) {
    char text[48];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4).ptr;
    return std::string(text, end);
}

OutlierCheck Check(const WeightedFit& fit) {
    OutlierCheck check;
    if (!fit.exact) return check;
    const WeightedPoints& data = *fit.exact->data;
    const ExactSolution& s = fit.exact->solution;
    const std::size_t n = data.points.x.size();
    check.studentized.assign(n, std::nullopt);
    const int nu = fit.nu;
    if (nu < 2) {
        check.rule = "no outlier test: fewer than two degrees of freedom";
        return check;
    }
    const long double level = kOutlierFalseAlarmRate / static_cast<long double>(n);
    const boost::math::students_t_distribution<long double, DistributionPolicy> t(nu - 1);
    check.critical = boost::math::quantile(boost::math::complement(t, level / 2));
    check.rule = "externally studentized residual beyond Student's t(" + std::to_string(nu - 1) +
                 ") at 5 % / " + std::to_string(n) + " two-sided (Bonferroni): |t| > " +
                 Short(*check.critical);
    // h_i = W_i H_i / det with H_i = sum_m G[m] X_i^m, G[m] = sum_{j+k=m} adj[j][k]; then
    // t_i^2 = W R^2 (nu - 1) det / ((det - W H) Q - W R^2 det), Q = sum W R^2.
    const int p = s.p;
    std::vector<mpz_class> g(static_cast<std::size_t>(2 * p - 1));
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) g[static_cast<std::size_t>(j + k)] += s.adjugate[j][k];
    const mpz_class& q = fit.exact->chiNumerator;
    mpz_class h, wr2, num, den, rest;
    const long double critical2 = *check.critical * *check.critical;
    for (std::size_t i = 0; i < n; ++i) {
        HornerInteger(g, data.points.x[i], h);
        const mpz_class& r = s.residual[i];
        wr2 = r * r;
        if (!data.weight.empty()) {
            wr2 *= data.weight[i];
            h *= data.weight[i];
        }
        rest = s.det - h;  // det (1 - h_i), same sign as det when h_i < 1
        num = wr2 * (nu - 1) * s.det;
        den = rest * q - wr2 * s.det;
        if (sgn(rest) != sgn(s.det) || sgn(den) == 0 || sgn(den) != sgn(s.det)) continue;
        const long double magnitude = RoundSqrtRatio(num, den, 0);
        check.studentized[i] = sgn(r) < 0 ? -magnitude : magnitude;
        if (magnitude * magnitude > critical2) check.flagged.push_back(i);
    }
    return check;
}

}  // namespace

OutlierCheck CheckOutliers(const WeightedFit& fit) {
    try {
        return Check(fit);
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

}  // namespace vemtra
