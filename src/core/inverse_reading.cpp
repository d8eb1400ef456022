// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inverse_reading.h"

#include <charconv>
#include <cmath>
#include <new>
#include <string>

#include "core/platform_error.h"
#include "core/polynomial_roots.h"

namespace vemtra {
namespace {

std::string Short(long double value) {
    char text[48];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10).ptr;
    return std::string(text, end);
}

BudgetResult Inverse(const CalibrationCurve& curve, long double y, long double uY,
                     CoverageRule rule) {
    BudgetResult result;
    if (!std::isfinite(y) || !std::isfinite(uY) || uY < 0) {
        result.refusal = "the value and its uncertainty must be finite, the uncertainty >= 0";
        return result;
    }
    if (curve.nu && *curve.nu <= 0) {
        result.refusal = "no scatter was measured: the curve passes through every point";
        return result;
    }
    std::vector<mpq_class> c = ExactRationals(curve.coefficients);
    if (c.empty()) c.push_back(0);
    c[0] -= ExactRational(y);
    const auto roots = RootsInInterval(c, curve.xMin, curve.xMax);
    const std::string range = Short(curve.xMin) + " to " + Short(curve.xMax);
    if (!roots) {
        result.refusal = "the curve equals " + Short(y) + " everywhere";
        return result;
    }
    if (roots->empty()) {
        result.refusal = "no raw reading in the calibrated range " + range + " gives " + Short(y);
        return result;
    }
    if (roots->size() > 1) {
        result.refusal = std::to_string(roots->size()) + " raw readings in the calibrated range " +
                         range + " give " + Short(y) + ":";
        for (const long double root : *roots) result.refusal += " " + Short(root);
        return result;
    }
    const long double x = roots->front();
    const long double slope = CurveSlope(curve, x);
    if (slope == 0) {
        result.refusal = "the curve is flat at " + Short(x) + ": the reading has no uncertainty";
        return result;
    }
    const long double gain = 1 / std::fabs(slope);
    ReadingBudget budget;
    budget.value = x;
    budget.sensitivity = 1 / slope;
    budget.curve = std::sqrt(CurveVariance(curve, x)) * gain;
    budget.reading = uY * gain;
    budget.common = curve.common * gain;
    budget.scatter = curve.scatter * gain;
    CombineBudget(budget, curve.nu, rule);
    if (!std::isfinite(budget.expanded)) {
        result.refusal = "the uncertainty lies beyond the 80-bit range";
        return result;
    }
    result.budget = budget;
    return result;
}

}  // namespace

BudgetResult InverseBudget(const CalibrationCurve& curve, long double y, long double uY,
                           CoverageRule rule) {
    try {
        return Inverse(curve, y, uY, rule);
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

}  // namespace vemtra
