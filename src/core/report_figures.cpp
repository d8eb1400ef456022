// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report_figures.h"

#include <cmath>

#include "core/report.h"

namespace vemtra {

long double ReportCalculated(const RunResult& run, long double x) {
    // The report's Horner order over coefficient slots 6 down to 1: the same roundings.
    long double calc = run.coefficients[6];
    for (int slot = 5; slot >= 1; --slot) calc = calc * x + run.coefficients[slot];
    return calc;
}

ReportFigures FiguresOfReport(const RunResult& run) {
    ReportFigures figures;
    figures.n = static_cast<int>(run.points.size());
    figures.order = run.order;
    long double residualSum = 0;
    for (std::size_t k = 0; k < run.points.size(); ++k) {
        const long double difference = ReportCalculated(run, run.points[k].x) - run.points[k].y;
        residualSum = residualSum + difference * difference;
        if (figures.maxAbsDifferencePoint < 0 || std::fabs(difference) > figures.maxAbsDifference) {
            figures.maxAbsDifference = std::fabs(difference);
            figures.maxAbsDifferencePoint = static_cast<int>(k);
        }
    }
    figures.standardDeviation = std::sqrt(residualSum / static_cast<long double>(figures.n - 1));
    return figures;
}

RawRange RawReadingRange(const RunResult& run) {
    const long double offset = run.offset ? kMeOffset : 0.0L;
    RawRange range;
    for (std::size_t k = 0; k < run.points.size(); ++k) {
        const long double raw = run.points[k].x + offset;
        if (k == 0 || raw < range.min) range.min = raw;
        if (k == 0 || raw > range.max) range.max = raw;
    }
    return range;
}

}  // namespace vemtra
