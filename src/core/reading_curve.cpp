// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reading_curve.h"

#include <algorithm>
#include <cmath>

#include "core/fit_evidence.h"
#include "core/inverse_reading.h"
#include "core/known_uncertainty.h"
#include "core/number_format.h"
#include "core/weighted_fit.h"

namespace vemtra {
namespace {

// The refusals Evaluate gives for the same cases, so that both paths say the same.
constexpr const char* kNoDegrees =
    "no uncertainty: the curve passes through every point (no degrees of freedom)";
constexpr const char* kNoScatter =
    "no uncertainty: the points lie exactly on the curve (RSS = 0), so no scatter was measured "
    "and U cannot come from the scatter alone";

std::string Typed(long double value) {
    return SignificantText(value, 10);
}

bool Unweighted(const ReadingCurve& curve) {
    return curve.curve.nu.has_value();
}

std::string CurveRefusal(const ReadingCurve& curve) {
    if (!curve.unavailable.empty()) return curve.unavailable;
    if (Unweighted(curve) && *curve.curve.nu <= 0) return kNoDegrees;
    return {};
}

// A budget of zero says nothing: only a curve through every point gives it.
BudgetResult Checked(BudgetResult result) {
    if (result.budget && !(result.budget->combined > 0)) return {std::nullopt, kNoScatter};
    return result;
}

}  // namespace

ReadingCurve CurveForReadings(const std::vector<FitPoint>& points, int order, long double offset,
                              const KnownUncertaintyFit* known, long double common) {
    ReadingCurve result;
    result.offset = offset;
    if (points.empty()) {
        result.unavailable = "no data points";
        return result;
    }
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(),
                            [](const FitPoint& a, const FitPoint& b) { return a.x < b.x; });
    result.rawMin = low->x + offset;
    result.rawMax = high->x + offset;
    if (known) {
        if (!known->error.empty()) {
            result.unavailable = known->error;
            return result;
        }
        result.curve = known->curve;
        return result;
    }
    const WeightedFit fit = FitWeighted(points, {}, order);
    if (!fit.unavailable.empty()) {
        result.unavailable = "no evidence: " + fit.unavailable;
    } else if (fit.singular) {
        result.unavailable = std::string("no curve: ") + kSingularReason;
    } else {
        result.curve = CurveFromUnweighted(fit, common);
    }
    return result;
}

BudgetResult ReadingAt(const ReadingCurve& curve, long double rawReading, long double uReading,
                       bool extrapolate, CoverageRule rule) {
    if (!std::isfinite(rawReading)) return {std::nullopt, "the reading is not a finite number"};
    if (const std::string refusal = CurveRefusal(curve); !refusal.empty())
        return {std::nullopt, refusal};
    const long double x = rawReading - curve.offset;
    if (!extrapolate && (x < curve.curve.xMin || x > curve.curve.xMax))
        return {std::nullopt, "the reading " + Typed(rawReading) +
                                  " lies outside the calibrated range " + Typed(curve.rawMin) +
                                  " to " + Typed(curve.rawMax) +
                                  "; extrapolation was not asked for"};
    return Checked(ForwardBudget(curve.curve, x, uReading, rule));
}

BudgetResult RawReadingFor(const ReadingCurve& curve, long double y, long double uY,
                           CoverageRule rule) {
    if (const std::string refusal = CurveRefusal(curve); !refusal.empty())
        return {std::nullopt, refusal};
    BudgetResult result = Checked(InverseBudget(curve.curve, y, uY, rule));
    if (result.budget) result.budget->value += curve.offset;
    return result;
}

std::vector<BandPoint> CurveBands(const ReadingCurve& curve, int samples, long double uReading,
                                  CoverageRule rule) {
    std::vector<BandPoint> bands;
    if (!CurveRefusal(curve).empty() || samples < 2) return bands;
    bands.reserve(static_cast<std::size_t>(samples));
    const long double low = curve.curve.xMin, high = curve.curve.xMax;
    for (int i = 0; i < samples; ++i) {
        const long double x = i + 1 == samples ? high : low + (high - low) * i / (samples - 1);
        const BudgetResult whole = Checked(ForwardBudget(curve.curve, x, uReading, rule));
        if (!whole.budget) return {};
        // The curve alone: its own term with the common part, the same nu.
        ReadingBudget own = *whole.budget;
        own.reading = 0;
        own.scatter = 0;
        CombineBudget(own, curve.curve.nu, rule);
        bands.push_back({x + curve.offset, whole.budget->value, own.expanded, own.k,
                         whole.budget->expanded, whole.budget->k});
    }
    return bands;
}

}  // namespace vemtra
