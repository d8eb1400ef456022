// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reading asked for by the user (vemtra-calc --evaluate / --inverse, the window's fields)
// with its budget, as the outputs show it: the text line and table, and the JSON "readings".
// Forward: a raw reading as typed gives the reference value; inverse: a reference value gives
// the raw reading (as typed, the offset added back).
#include <string>

#include "core/reading_curve.h"

namespace vemtra {

enum class ReadingDirection { Forward, Inverse };

struct EvaluatedReading {
    ReadingDirection direction = ReadingDirection::Forward;
    std::string typed;            // the reading as the user typed it (UTF-8)
    long double reading = 0;      // its value: raw reading (forward) or reference value
    long double uncertainty = 0;  // its standard uncertainty: u(x0), or u(Y) for the inverse
    BudgetResult result;
};

// ReadingAt (forward; extrapolate as asked) or RawReadingFor (inverse) on the curve.
EvaluatedReading EvaluateReading(const ReadingCurve& curve, ReadingDirection direction,
                                 std::string typed, long double reading, long double uncertainty,
                                 bool extrapolate, CoverageRule rule);

}  // namespace vemtra
