// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Suspected outliers at a false-alarm rate of 5 % per data set, whatever n: each point's
// externally studentized residual (its residual against the fit of the other points, in units
// of that fit's own scatter),
//   t_i = e_i sqrt(w_i) / (s_(i) sqrt(1 - h_i)),  s_(i)^2 = (chi^2 - w_i e_i^2 / (1 - h_i)) / (nu -
//   1),
// follows Student's t with nu - 1 degrees of freedom when the point belongs; it is flagged when
// |t_i| exceeds the two-sided critical value at 5 % / n (Bonferroni). A fixed |t| > 3 would flag
// about 17 of 6145 good points by chance.
//   n = 5 at order 1: critical value t(0.995, 2) = 9.925.
// Computed exactly from the fit's integers and rounded once; e_i is reference - curve here, so
// the sign of t_i is that of the point above the curve.
#include <gmpxx.h>

#include <optional>
#include <string>
#include <vector>

#include "core/weighted_fit.h"

namespace vemtra {

constexpr long double kOutlierFalseAlarmRate = 0.05L;

struct OutlierCheck {
    // Per point; none when the point alone determines part of the fit (h_i = 1) or the others
    // leave no scatter.
    std::vector<std::optional<long double>> studentized;
    std::optional<long double> critical;  // none when nu < 2: nothing can be tested
    std::vector<std::size_t> flagged;     // indices of points beyond it
    std::string rule;                     // the rule in words, for where outliers are listed
};

// A fit from FitWeighted (weighted or not) with its exact solution.
OutlierCheck CheckOutliers(const WeightedFit& fit);

// The rule for n points and nu degrees of freedom: the critical value (none when nu < 2) and
// the rule in words, as OutlierCheck holds them.
struct OutlierRule {
    std::optional<long double> critical;
    std::string words;
};
OutlierRule OutlierRuleFor(std::size_t n, int nu);

// |t_i| from a fit's exact integers, a = W_i R_i^2 det and b = (det - W_i H_i) Q with
// Q = sum W R^2 (det > 0): t_i^2 = a (nu - 1) / (b - a), correctly rounded; none when
// b - a <= 0 (h_i = 1, or the other points lie on the curve) or nu < 2.
std::optional<long double> StudentizedMagnitude(const mpz_class& a, const mpz_class& b, int nu);

// Whether |t| lies beyond the critical value.
inline bool Beyond(long double magnitude, const std::optional<long double>& critical) {
    return critical && magnitude > *critical;
}

}  // namespace vemtra
