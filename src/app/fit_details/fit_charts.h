// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two charts of a fit, built with Qt Charts from the plot data: the calibration curve
// (points, the polynomial and its bands) and the residuals (differences, zero line, the bands
// or the +-2s band, suspected outliers). The window shows them in chart views; export and printing
// draw the same charts into any QPainter through a scene (LayOutChart).
#include <QColor>
#include <QRectF>
#include <QString>
#include <QtCharts/QChart>
#include <memory>

#include "app/fit_details/fit_plot_data.h"

class QGraphicsScene;

namespace vemtra {

// Series names, also the legend's entries.
inline constexpr const char* kPointsSeries = "Points";
inline constexpr const char* kCurveSeries = "Polynomial";
inline constexpr const char* kDifferencesSeries = "Differences";
inline constexpr const char* kOutliersSeries = "Suspected outliers";
inline constexpr const char* kBandSeries = "\u00b12s";
// The bands' legend entries start so and end with their k rule: "Confidence (k = 2)" (short,
// so that five entries fit a 640-pixel window).
inline constexpr const char* kConfidenceSeries = "Confidence";
inline constexpr const char* kPredictionSeries = "Prediction";
inline constexpr const char* kErrorBarSeries = "\u00b1u(y)";
// Object names of the bands' series (every part of a band) and of the error bars' item.
inline constexpr const char* kConfidenceName = "confidenceBand";
inline constexpr const char* kPredictionName = "predictionBand";
inline constexpr const char* kErrorBarsName = "errorBars";
inline constexpr const char* kZeroLineName = "zeroLine";

// Colours of the data points (both charts) and of the suspected outliers.
inline const QColor kPointColor{0x1f, 0x77, 0xb4};
inline const QColor kOutlierColor{0xd6, 0x27, 0x28};

// "Calibration curve: order 2, s = 0.0123" (s as the evidence gives it, else "s not
// defined"); a fit with known uncertainties names its method and chi^2 / nu instead.
QString ChartTitle(const char* what, const FitPlotData& data);

// Both charts draw the bands of the plot data and, where u(y) is known, error bars of +-u(y) on
// the points (an item of the chart named kErrorBarsName, drawn wherever the chart is).
std::unique_ptr<QChart> MakeCurveChart(const FitPlotData& data);
std::unique_ptr<QChart> MakeResidualChart(const FitPlotData& data);

// Puts chart into scene, laid out at size (the scene's rectangle). The chart must not be
// shown in a view at the same time; take it out of the scene before the scene ends.
void LayOutChart(QChart& chart, QGraphicsScene& scene, const QSizeF& size);

// Narrows the plot areas of two charts laid out at the same width to the same columns.
void AlignPlotAreas(QChart& upper, QChart& lower);

// Locale-free number text with the given significant digits (core/number_format.h).
QString NumberText(double value, int digits = 6);

}  // namespace vemtra
