// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures a production line judges a report by, computed exactly as the report computes
// its rows and its "Standard deviation" line, so they equal what the report shows.
//
// Points (-1, 1), (1, 1), (1, 3) at order 1: A = 1.5 + 0.5x, calculated 1, 2, 2, differences
// 0, 1, -1 (calculated - reference), standard deviation sqrt(2 / (3 - 1)) = 1, largest
// |difference| 1 at point 1 (counted from 0).
#include "core/calculation_run.h"

namespace vemtra {

struct ReportFigures {
    int n = 0;
    int order = 0;
    long double standardDeviation = 0;  // sqrt(sum of squared differences / (n - 1))
    long double maxAbsDifference = 0;
    int maxAbsDifferencePoint = -1;  // index into the points, -1 with no points
};

// The report's calculated value at x (offset already subtracted) from the run's coefficients.
long double ReportCalculated(const RunResult& run, long double x);

// The calibrated range of the raw readings as typed (the offset added back); 0 to 0 with no
// points.
struct RawRange {
    long double min = 0, max = 0;
};
RawRange RawReadingRange(const RunResult& run);

// For a run that ended with a report (two points or more).
ReportFigures FiguresOfReport(const RunResult& run);

}  // namespace vemtra
