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

}  // namespace vemtra
