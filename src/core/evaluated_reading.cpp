// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/evaluated_reading.h"

#include <utility>

namespace vemtra {

EvaluatedReading EvaluateReading(const ReadingCurve& curve, ReadingDirection direction,
                                 std::string typed, long double reading, long double uncertainty,
                                 bool extrapolate, CoverageRule rule) {
    EvaluatedReading evaluated{direction, std::move(typed), reading, uncertainty, {}};
    evaluated.result = direction == ReadingDirection::Forward
                           ? ReadingAt(curve, reading, uncertainty, extrapolate, rule)
                           : RawReadingFor(curve, reading, uncertainty, rule);
    return evaluated;
}

}  // namespace vemtra
