// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the "Fit details" charts draw of a finished run: every point with the report's
// calculated value and difference, the polynomial sampled across the calibrated range, and
// the evidence's s and suspected outliers when the evidence could be computed.
//
// Worked case: points (0, 1), (1, 3), (2, 7), (3, 13) fitted at order 1 (y = 4x) give
// differences -1, 1, 1, -1 and a curve from (0, 0) to (3, 12); with the evidence, s = sqrt(2)
// and the residual band is +-2s.
#include <optional>
#include <vector>

#include "core/calculation_run.h"
#include "core/fit_evidence.h"

namespace vemtra {

// Samples of the curve: enough for a smooth line, few enough to keep thousands of points fast.
inline constexpr int kCurveSamples = 400;

struct PlotPoint {
    double raw = 0;        // the raw reading as typed (32768 added back with the offset)
    double reference = 0;  // the reference value
    double calculated = 0;
    double difference = 0;   // calculated - reference, as the report's table
    int line = 0;            // editor line, from 1 as editors count
    bool outlier = false;    // suspected outlier by the evidence
    double studentized = 0;  // its externally studentized residual, where it is one
};

struct FitPlotData {
    int order = 0;
    bool offset = false;
    double rawMin = 0, rawMax = 0;
    std::vector<PlotPoint> points;
    std::vector<PlotPoint> curve;  // raw and calculated only
    std::optional<double> s;       // the regression's residual standard deviation
};

// From a run that ended with its report; evidence may be null (then no s and no outliers).
FitPlotData MakePlotData(const RunResult& run, const FitEvidence* evidence);

}  // namespace vemtra
