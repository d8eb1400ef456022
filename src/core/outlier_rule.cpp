// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/outlier_rule.h"

#include <boost/math/distributions/students_t.hpp>
#include <new>

#include "core/exact_rounding.h"
#include "core/number_format.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

using DistributionPolicy = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>>;

OutlierCheck Check(const WeightedFit& fit) {
    OutlierCheck check;
    if (!fit.exact) return check;
    const WeightedPoints& data = *fit.exact->data;
    const ExactSolution& s = fit.exact->solution;
    const std::size_t n = data.points.x.size();
    check.studentized.assign(n, std::nullopt);
    const int nu = fit.nu;
    OutlierRule rule = OutlierRuleFor(n, nu);
    check.critical = rule.critical;
    check.rule = std::move(rule.words);
    if (!check.critical) return check;
    // h_i = W_i H_i / det with H_i = sum_m G[m] X_i^m, G[m] = sum_{j+k=m} adj[j][k].
    const int p = s.p;
    std::vector<mpz_class> g(static_cast<std::size_t>(2 * p - 1));
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) g[static_cast<std::size_t>(j + k)] += s.adjugate[j][k];
    const mpz_class& q = fit.exact->chiNumerator;
    mpz_class h, a, b, x;
    for (std::size_t i = 0; i < n; ++i) {
        IntegerOf(data.points.x[i], x);
        HornerInteger(g, x, h);
        const mpz_class& r = s.residual[i];
        a = r * r;
        if (!data.weight.empty()) {
            a *= data.weight[i];
            h *= data.weight[i];
        }
        a *= s.det;
        b = (s.det - h) * q;
        const std::optional<long double> magnitude = StudentizedMagnitude(a, b, nu);
        if (!magnitude) continue;
        check.studentized[i] = sgn(r) < 0 ? -*magnitude : *magnitude;
        if (Beyond(*magnitude, check.critical)) check.flagged.push_back(i);
    }
    return check;
}

}  // namespace

OutlierRule OutlierRuleFor(std::size_t n, int nu) {
    OutlierRule rule;
    if (nu < 2) {
        rule.words = "no outlier test: fewer than two degrees of freedom";
        return rule;
    }
    const long double level = kOutlierFalseAlarmRate / static_cast<long double>(n);
    const boost::math::students_t_distribution<long double, DistributionPolicy> t(nu - 1);
    rule.critical = boost::math::quantile(boost::math::complement(t, level / 2));
    rule.words = "|t| > " + SignificantText(*rule.critical, 4) +
                 ": externally studentized residual beyond Student's t with " +
                 std::to_string(nu - 1) + " degrees of freedom at the two-sided level 5 % / " +
                 std::to_string(n) + " (Bonferroni), so 5 % false alarms per data set";
    return rule;
}

std::optional<long double> StudentizedMagnitude(const mpz_class& a, const mpz_class& b, int nu) {
    if (nu < 2) return std::nullopt;
    thread_local mpz_class numerator, denominator;
    mpz_sub(denominator.get_mpz_t(), b.get_mpz_t(), a.get_mpz_t());
    if (sgn(denominator) <= 0) return std::nullopt;
    mpz_mul_ui(numerator.get_mpz_t(), a.get_mpz_t(), static_cast<unsigned long>(nu - 1));
    return RoundSqrtRatio(numerator, denominator, 0);
}

OutlierCheck CheckOutliers(const WeightedFit& fit) {
    try {
        return Check(fit);
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

}  // namespace vemtra
