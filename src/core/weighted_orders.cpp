// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/weighted_orders.h"

#include <new>

#include "core/platform_error.h"
#include "core/weighted_fit.h"

namespace vemtra {
namespace {

WeightedOrderComparison Compare(const std::vector<FitPoint>& points,
                                const std::vector<long double>& weights) {
    WeightedOrderComparison comparison;
    const int n = static_cast<int>(points.size());
    if (n < 2) return comparison;
    auto data = std::make_shared<const WeightedPoints>(ScaleWeighted(points, weights));
    if (data->tooWide) return comparison;
    WeightedSolution below = SolveWeighted(data, 0);
    if (below.solution.det == 0) return comparison;
    mpq_class chiBelow = ExactChiSquared(below);
    for (int order = 1; order <= kMaxEvidenceOrder; ++order) {
        const int nu = n - order - 1;
        if (nu < 1) break;
        const WeightedSolution solution = SolveWeighted(data, order);
        if (solution.solution.det == 0) break;
        const mpq_class chi = ExactChiSquared(solution);
        WeightedOrderRow row;
        row.order = order;
        row.nu = nu;
        row.chiSquared = RoundRational(chi);
        row.consistency = ChiSquaredPValue(row.chiSquared, nu);
        // The exact difference, never below 0 (the lower order is nested), rounded once.
        row.drop = RoundRational(chiBelow - chi);
        row.pValue = ChiSquaredPValue(row.drop, 1);
        comparison.rows.push_back(row);
        chiBelow = chi;
    }
    for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
        const bool last = i + 1 == comparison.rows.size();
        if (last || comparison.rows[i + 1].pValue >= kConsistencyLevel) {
            comparison.recommended = comparison.rows[i].order;
            break;
        }
    }
    return comparison;
}

}  // namespace

WeightedOrderComparison CompareOrdersByChiSquared(const std::vector<FitPoint>& points,
                                                  const std::vector<long double>& weights) {
    try {
        return Compare(points, weights);
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

}  // namespace vemtra
