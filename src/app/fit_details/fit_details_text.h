// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the "Fit details" window writes in its labels, lists and title, as plain routines:
//   DetailsTitle("/data/probe.CID")                -> "Fit details \u2013 probe.CID"
//   SuggestedName("/data/probe.CID", "png")        -> "/data/probe-fit.png"
//   SuggestedName("", "json")                      -> "fit.json"
//   OutlierText(point at line 19, difference -0.05) -> "line 19: difference -0.05"
//   OrderLabel(3, recommended 3, in use 2)         -> "3 \u2605" (a star: recommended)
//   OrderLabel(2, recommended 3, in use 2)         -> "2 \u25c0" (a pointer: in use)
//   OrderMarksText(2, recommended 2, in use 2)     -> "Order 2: in use, recommended"
//   StatisticsRows({"n = 7, p = 3, \u03bd = 4", "s = 0.1  (why)"})
//       -> {"n", "7"}, {"p", "3"}, {"\u03bd", "4"}, {"s", "0.1  (why)"}
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/fit_details/fit_plot_data.h"
#include "core/fit_evidence.h"
#include "core/quantity_units.h"
#include "core/reading_curve.h"

namespace vemtra {

// The window's title: it names the file the run came from (its name only), or says there is
// none.
QString DetailsTitle(const QString& inputPath);

// "<input>-fit.<extension>" in the input's folder; "fit.<extension>" when the text was not
// loaded from a file.
QString SuggestedName(const QString& inputPath, const QString& extension);

// The outlier list's entry and the point's row, with the line counted from 1 and the
// difference labelled with its sign convention.
QString OutlierText(const PlotPoint& point);
QString PointText(const PlotPoint& point);

// The Order column of the order table: the order with a star when recommended and a pointer
// when in use (narrow, so the p column fits a 640-pixel window); the same in words for its tip
// and for screen readers.
QString OrderLabel(int order, int recommended, int inUse);
QString OrderMarksText(int order, int recommended, int inUse);

// The evidence's statistics lines as (name, value) rows of a table.
std::vector<std::vector<std::string>> StatisticsRows(const std::vector<std::string>& lines);

// What the Evaluate field shows for text typed as a raw reading; outside the calibrated range
// only when extrapolate is set, and then saying so. The value and U carry the reference unit.
QString EvaluationText(const std::optional<FitEvidence>& evidence, const QString& typed,
                       bool extrapolate = false, const std::string& unit = {});

// The same with the curve every reading uses once uncertainties are given: the value with U
// and its budget term by term, the reading taken with its standard uncertainty uReading; k by
// rule.
QString BudgetEvaluationText(const ReadingCurve& curve, const QString& typed, long double uReading,
                             bool extrapolate, const std::string& unit,
                             CoverageRule rule = CoverageRule::K2);

// What the Inverse field shows for a typed reference value Y with u(Y): the raw reading that
// gives it on the curve, with U in the raw unit and its budget, Y with the reference unit.
QString InverseEvaluationText(const ReadingCurve& curve, const QString& typed, long double uY,
                              const QuantityUnits& units, CoverageRule rule = CoverageRule::K2);

}  // namespace vemtra
