// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Orders 1 to 5 side by side, each fitted exactly, with the F-test of its highest term.
#include <optional>
#include <string>
#include <vector>

namespace vemtra {

struct ScaledPoints;
struct ExactSolution;

struct OrderRow {
    int order = 0;
    int nu = 0;
    long double s = 0;
    std::optional<long double> adjustedRSquared;
    long double maxAbsDifference = 0;
    // F-test of the highest term against the order below (order 1 against the mean):
    // F = (RSS_below - RSS) / (RSS / nu) with 1 and nu degrees of freedom, p = P(F' >= F).
    // When the term leaves no residual at all (RSS = 0 < RSS_below) F is none and p is 0;
    // when neither fit leaves a residual both are none.
    std::optional<long double> fStatistic;
    std::optional<long double> pValue;
};

struct OrderComparison {
    std::vector<OrderRow> rows;  // orders 1..5 that leave nu >= 1, ascending
    // The lowest order whose next term was tested and is not significant at 5 %, or, when
    // every term tested is, the last order if it is 5 or leaves no residual; else 0 (the
    // term that would decide could not be tested).
    int recommended = 0;
    std::string noRecommendation;  // why recommended is 0 (empty when it is not)
};

// The comparison of orders 1 to 5; the solution of the fitted order, when among them, is
// handed back in fittedSolution so it is not solved twice. That order's largest residual is
// left to the caller, whose pass over the points finds it (EvidenceOfPoints): its row's
// maxAbsDifference and the solution's largestAbsResidual and largestResidual are not filled.
OrderComparison CompareOrders(const ScaledPoints& points, int fittedOrder,
                              ExactSolution& fittedSolution);

}  // namespace vemtra
