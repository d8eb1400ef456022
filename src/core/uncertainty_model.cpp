// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/uncertainty_model.h"

#include <cmath>

#include "core/exact_value.h"

namespace vemtra {
namespace {

ResolvedUncertainties Refuse(std::string why) {
    ResolvedUncertainties result;
    result.error = std::move(why);
    return result;
}

bool FiniteAtLeastZero(const std::optional<long double>& value) {
    return !value || (std::isfinite(*value) && *value >= 0);
}

}  // namespace

ResolvedUncertainties ResolveUncertainties(const UncertaintySpec& asked,
                                           const std::vector<FitPoint>& points) {
    if (!asked.GivesReference()) return Refuse("no uncertainty of the reference values given");
    if (asked.perPoint && (asked.ref || asked.refRelative))
        return Refuse("give the uncertainties either per point (a file) or as U and R, not both");
    if (!FiniteAtLeastZero(asked.ref) || !FiniteAtLeastZero(asked.refRelative) ||
        !FiniteAtLeastZero(asked.raw) || !FiniteAtLeastZero(asked.common))
        return Refuse("an uncertainty must be a finite number, zero or positive");
    const std::size_t n = points.size();
    if (asked.perPoint) {
        const std::string count = UncertaintyCountError(asked.perPoint->size(), n);
        if (!count.empty()) return Refuse(count);
    }
    PointUncertainties result;
    result.common = asked.common;
    result.ref.reserve(n);
    result.weight.reserve(n);
    bool anyRaw = asked.raw.has_value();
    if (asked.perPoint)
        for (const PointUncertainty& value : *asked.perPoint) anyRaw = anyRaw || value.raw;
    if (anyRaw) result.raw.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        mpq_class u2;
        long double u = 0;
        if (asked.perPoint) {
            u = (*asked.perPoint)[i].ref;
            u2 = ExactRational(u) * ExactRational(u);
        } else {
            const mpq_class constant = ExactRational(asked.ref.value_or(0));
            const mpq_class relative =
                ExactRational(asked.refRelative.value_or(0)) * ExactRational(points[i].y);
            u2 = constant * constant + relative * relative;
            u = RoundSqrtRatio(u2.get_num(), u2.get_den(), 0);
        }
        const std::string where = "the point of line " + std::to_string(points[i].line);
        if (u2 == 0) return Refuse(where + " has no uncertainty (u(y) = 0): it cannot be weighted");
        const long double weight = RoundRatio(u2.get_den(), u2.get_num(), 0);
        if (!std::isfinite(weight) || !std::isfinite(u) || weight == 0)
            return Refuse(where + ": its weight 1/u(y)^2 lies beyond the 80-bit range");
        result.ref.push_back(u);
        result.weight.push_back(weight);
        if (anyRaw) {
            std::optional<long double> raw = asked.raw;
            if (asked.perPoint && (*asked.perPoint)[i].raw) raw = (*asked.perPoint)[i].raw;
            result.raw.push_back(raw.value_or(0));
        }
    }
    return {result, ""};
}

}  // namespace vemtra
