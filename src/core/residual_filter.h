// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The largest |R_i| of an exact fit (core/exact_fit.h) without exact arithmetic at every point.
// Each residual is first evaluated in 80 bits from the rounded coefficients, with a bound on
// that evaluation's error; only the points whose interval can reach the largest lower bound are
// evaluated exactly, in index order, so the first of equal largest residuals wins as in a full
// exact pass. Example: 6145 points of a smooth curve at order 3 leave one or two candidates.
#include "core/exact_fit.h"

namespace vemtra {

// Fills solution.largestAbsResidual and solution.largestResidual, exactly; false (nothing
// written) when the values leave the range where the bound holds, or when so many points come
// close to the largest that a full pass is cheaper.
bool LargestResidualByFilter(const ScaledPoints& points, ExactSolution& solution);

}  // namespace vemtra
