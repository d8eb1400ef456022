// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The evidence of each point of an exact fit (core/fit_evidence.h): calculated value and
// difference, curve uncertainty, standardized and studentized residuals and the outlier flag,
// each correctly rounded from the exact integers of core/exact_fit.h.
//
// Two routes give the same bits. The exact one works in GMP's integers, a few big
// multiplications a point. The quick one (the default) holds the same integers in fixed-width
// words (core/fixed_integer.h) and rounds from double-word approximations
// (core/double_word.h); a quantity whose approximation lies too close to a rounding boundary,
// or integers wider than the fixed words, go the exact route.
#include <optional>
#include <vector>

#include "core/exact_fit.h"
#include "core/fit_evidence.h"

namespace vemtra {

enum class PointRoute { Quick, Exact };

struct PointFit {
    const std::vector<FitPoint>* points = nullptr;  // as the run used them
    const ScaledPoints* scaled = nullptr;           // the same points as integers
    const ExactSolution* solution = nullptr;        // nonsingular
    int nu = 0;
    std::optional<long double> outlierCritical;  // FitStatistics::outlierCritical
};

// One record a point, in the points' order, and the largest |R_i| (core/exact_fit.h) with its
// first index: the loop has every R_i at hand, so no other pass over the points is needed.
struct PointsEvidence {
    PointRecords records;
    mpz_class largestAbsResidual;
    std::size_t largestResidual = 0;
};
PointsEvidence EvidenceOfPoints(const PointFit& fit, PointRoute route = PointRoute::Quick);

}  // namespace vemtra
