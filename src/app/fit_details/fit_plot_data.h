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
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/fit_evidence.h"
#include "core/known_uncertainty.h"
#include "core/quantity_units.h"
#include "core/reading_curve.h"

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

// One abscissa of the bands: the curve and the half-widths of the confidence band of the curve
// and of the prediction band of a single new measurement.
struct PlotBand {
    double raw = 0;  // as typed
    double value = 0;
    double confidence = 0, prediction = 0;
};

struct FitPlotData {
    int order = 0;
    bool offset = false;
    double rawMin = 0, rawMax = 0;
    std::vector<PlotPoint> points;
    std::vector<PlotPoint> curve;  // raw and calculated only
    std::optional<double> s;       // the regression's residual standard deviation
    std::vector<PlotBand> bands;   // empty when the curve has no uncertainty
    std::string bandRule;          // the k of the bands in words: "k = 2"
    std::vector<double> uRef;      // u(y) of every point when known, else empty
    std::string method;            // "wls" or "gdr" for a fit with known uncertainties
    std::optional<double> chiSquaredPerNu;
    std::string rawTitle = "Raw reading", referenceTitle = "Reference value";
    std::string referenceUnit;  // "" when none is named
};

// From a run that ended with its report; evidence may be null (then no s and no outliers).
FitPlotData MakePlotData(const RunResult& run, const FitEvidence* evidence);

// The weighted fit's curve, differences and suspected outliers in place of the report's (the
// curve every reading and band then uses), with u(y) of every point. fit has no error.
void UseKnownFit(FitPlotData& data, const RunResult& run, const KnownUncertaintyFit& fit);

// Bands along the calibrated range of curve, kCurveSamples of them; none when the curve has no
// uncertainty. uReading: the standard uncertainty of the new measurement's raw reading.
void AddBands(FitPlotData& data, const ReadingCurve& curve, long double uReading,
              CoverageRule rule);

// The axis titles with the quantities and units the document names.
void NameAxes(FitPlotData& data, const QuantityUnits& units);

}  // namespace vemtra
