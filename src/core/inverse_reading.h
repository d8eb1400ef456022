// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inverse use of a calibration: the raw reading x at which the curve gives the reference value
// Y, the one root of P(x) = Y inside the calibrated raw range (refused when there is none or
// more than one there), with its uncertainty through the derivative, as ISO/TS 28037 predicts x
// from a measured y:
//   curve    sqrt(v' Cov v) / |P'(x)|
//   reading  u(Y) / |P'(x)|
//   common   u_common / |P'(x)|
//   scatter  s / |P'(x)|        (unweighted fits)
// combined and covered as a forward reading's budget (reading_budget.h).
//   P(x) = x^2 - 2 on [0, 4], Y = 0 -> x = sqrt(2), sensitivity 1 / (2 sqrt 2)
//   the line a + b x of ISO/TS 28037's first example (a = 28/15, b = 123/70), Y = 10.5,
//   u(Y) = 0.5 -> x = 1813/369 = 4.9133, u(x) = 0.3220 (known u, no scatter)
#include "core/reading_budget.h"

namespace vemtra {

// Y and uY >= 0 finite.
BudgetResult InverseBudget(const CalibrationCurve& curve, long double y, long double uY,
                           CoverageRule rule = CoverageRule::K2);

}  // namespace vemtra
