// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The curve that every new reading, inverse reading and band of a run uses, whatever the fit:
// the weighted one when the points' uncertainties are known (KnownUncertaintyFit::curve), else
// the unweighted exact fit with s^2 (X'X)^-1 and nu. Readings are taken as typed (the offset is
// subtracted here, and added back to an inverse result) and refused outside the calibrated
// range unless extrapolation is asked for, in the words Evaluate uses.
//   (0, 1), (1, 3), (2, 7), (3, 13) at order 1, reading 1 with u = 0:
//     value 4, curve sqrt(3/5), scatter sqrt(2), nu_eff = 2, k = 2
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/calibration_curve.h"
#include "core/reading_budget.h"

namespace vemtra {

struct KnownUncertaintyFit;

struct ReadingCurve {
    std::string unavailable;  // why no reading can be evaluated; the rest is empty then
    CalibrationCurve curve;
    long double offset = 0;              // subtracted from a typed raw reading
    long double rawMin = 0, rawMax = 0;  // the calibrated range as typed
};

// points and order as the run used them; offset 32768 when the run subtracted it; known null
// for an unweighted fit (common: the fully correlated part of u(y) all the same).
ReadingCurve CurveForReadings(const std::vector<FitPoint>& points, int order, long double offset,
                              const KnownUncertaintyFit* known, long double common = 0);

// A typed raw reading with its standard uncertainty.
BudgetResult ReadingAt(const ReadingCurve& curve, long double rawReading, long double uReading,
                       bool extrapolate, CoverageRule rule);

// The raw reading (as typed) at which the curve gives y, with u(y).
BudgetResult RawReadingFor(const ReadingCurve& curve, long double y, long double uY,
                           CoverageRule rule);

// One abscissa of the bands: the curve and the half-widths of the 95 % confidence band of the
// curve (its own uncertainty with the common part) and of the prediction band of a single new
// measurement (the whole budget of a reading with uReading), each with its k.
struct BandPoint {
    long double raw = 0;  // as typed
    long double value = 0;
    long double confidence = 0, confidenceK = 2;
    long double prediction = 0, predictionK = 2;
};
// samples >= 2 evenly spaced abscissae over the calibrated range; empty when the curve has no
// uncertainty (unavailable, or no scatter measured).
std::vector<BandPoint> CurveBands(const ReadingCurve& curve, int samples, long double uReading,
                                  CoverageRule rule);

}  // namespace vemtra
