// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_plot_data.h"

#include <algorithm>
#include <memory>

#include "core/calibration_curve.h"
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

void UseKnownFit(FitPlotData& data, const RunResult& run, const KnownUncertaintyFit& fit) {
    for (std::size_t i = 0; i < data.points.size() && i < run.points.size(); ++i) {
        const FitPoint& p = run.points[i];
        const long double calculated = CurveValue(fit.curve, p.x);
        data.points[i].calculated = static_cast<double>(calculated);
        data.points[i].difference = static_cast<double>(calculated - p.y);
        data.points[i].outlier = false;
    }
    if (fit.outliers)
        for (const std::size_t i : fit.outliers->flagged)
            if (i < data.points.size()) data.points[i].outlier = true;
    const long double shift = run.offset ? kMeOffset : 0.0L;
    for (PlotPoint& c : data.curve)
        c.calculated = c.reference = static_cast<double>(CurveValue(fit.curve, c.raw - shift));
    data.uRef.assign(fit.uncertainties.ref.begin(), fit.uncertainties.ref.end());
    data.method = fit.method;
    data.s.reset();  // no scatter of an unweighted fit: the uncertainties are known
    data.chiSquaredPerNu.reset();
    if (fit.nu > 0) data.chiSquaredPerNu = static_cast<double>(fit.chiSquared / fit.nu);
}

void AddBands(FitPlotData& data, const ReadingCurve& curve, long double uReading,
              CoverageRule rule) {
    data.bands.clear();
    // Short, for the legend: k is Student's t at 95 % for each abscissa's nu_eff.
    data.bandRule = rule == CoverageRule::K2 ? "k = 2" : "k = t95";
    for (const BandPoint& b : CurveBands(curve, kCurveSamples, uReading, rule))
        data.bands.push_back({static_cast<double>(b.raw), static_cast<double>(b.value),
                              static_cast<double>(b.confidence),
                              static_cast<double>(b.prediction)});
}

void NameAxes(FitPlotData& data, const QuantityUnits& units) {
    data.rawTitle = QuantityTitle(units.raw, "Raw reading");
    data.referenceTitle = QuantityTitle(units.reference, "Reference value");
    data.referenceUnit = units.reference.unit;
}

}  // namespace vemtra
