// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which order the data support when their uncertainties are known: the chi^2 difference test
// in place of the F-test. Adding the term x^m lowers chi^2 by D = chi^2_(m-1) - chi^2_m, which
// is chi^2 with one degree of freedom when the term is not needed; p = P(chi^2_1 >= D). The
// recommended order is the lowest whose next term is not significant at 5 %, the highest
// compared when every next term is. Order 1 is tested against the weighted mean (order 0).
//   x = 0..5, y = x^2 exactly, u = 1: order 1 leaves chi^2 = 112/3, order 2 leaves 0, so its
//   D = 112/3 gives p = erfc(sqrt(56/3)) = 1.1e-9: significant; order 3's D = 0 gives p = 1:
//   order 2 is recommended.
#include <optional>
#include <vector>

#include "core/calculation_run.h"

namespace vemtra {

struct WeightedOrderRow {
    int order = 0;
    int nu = 0;
    long double chiSquared = 0;
    std::optional<long double> consistency;  // P(chi^2_nu >= chi^2)
    long double drop = 0;                    // D against the order below
    long double pValue = 0;                  // P(chi^2_1 >= D)
};

struct WeightedOrderComparison {
    std::vector<WeightedOrderRow> rows;  // orders 1..5 that leave nu >= 1 and are not singular
    int recommended = 0;                 // 0 when no order qualifies
};

// weights as FitWeighted takes them. Throws PlatformError as FitWeighted does.
WeightedOrderComparison CompareOrdersByChiSquared(const std::vector<FitPoint>& points,
                                                  const std::vector<long double>& weights);

}  // namespace vemtra
