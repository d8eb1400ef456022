// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_plot_data.h"

#include <algorithm>
#include <memory>

#include "core/data_array.h"
#include "core/report.h"

namespace vemtra {

FitPlotData MakePlotData(const RunResult& run, const FitEvidence* evidence) {
    FitPlotData data;
    data.order = run.order;
    data.offset = run.offset;
    // The report's Horner evaluation, so the curve is the polynomial the report prints.
    auto coefficients = std::make_unique<TDataArray>();
    for (std::size_t slot = 1; slot < run.coefficients.size(); ++slot)
        (*coefficients)[slot] = run.coefficients[slot];
    const long double shift = run.offset ? kMeOffset : 0.0L;

    data.points.reserve(run.points.size());
    for (std::size_t i = 0; i < run.points.size(); ++i) {
        const FitPoint& p = run.points[i];
        const long double calculated = CalculatedValue(*coefficients, p.x);
        PlotPoint point;
        point.raw = static_cast<double>(p.x + shift);
        point.reference = static_cast<double>(p.y);
        point.calculated = static_cast<double>(calculated);
        point.difference = static_cast<double>(calculated - p.y);
        point.line = p.line;  // from 1, as editors count
        if (evidence && i < evidence->points.size()) {
            const PointEvidence& e = evidence->points[i];
            point.outlier = e.suspectedOutlier;
            if (e.suspectedOutlier) point.studentized = static_cast<double>(*e.studentized);
        }
        data.points.push_back(point);
    }
    if (run.points.empty()) return data;

    const auto [low, high] =
        std::minmax_element(run.points.begin(), run.points.end(),
                            [](const FitPoint& a, const FitPoint& b) { return a.x < b.x; });
    data.rawMin = static_cast<double>(low->x + shift);
    data.rawMax = static_cast<double>(high->x + shift);
    const int samples = low->x == high->x ? 1 : kCurveSamples;
    data.curve.reserve(samples);
    for (int k = 0; k < samples; ++k) {
        const long double x =
            samples == 1 ? low->x : low->x + (high->x - low->x) * k / (samples - 1);
        PlotPoint point;
        point.raw = static_cast<double>(x + shift);
        point.calculated = point.reference = static_cast<double>(CalculatedValue(*coefficients, x));
        data.curve.push_back(point);
    }
    if (evidence && evidence->statistics.s) data.s = static_cast<double>(*evidence->statistics.s);
    return data;
}

}  // namespace vemtra
