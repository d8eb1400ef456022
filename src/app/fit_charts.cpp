// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_charts.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/number_format.h"

namespace vemtra {
namespace {

// 1, 2 or 5 times a power of ten, near span / 8: five to ten labelled ticks.
double TickStep(double span) {
    const double rough = span / 8;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

// Value axes with a little room around the data, so no point sits on the frame, and ends at
// round values, so every tick is one. Fixed ticks: Qt's dynamic ticks do not return on a
// span of 1e-19 (the differences of an exact fit).
QValueAxis* Axis(const QString& title, double low, double high) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat("%.6g");
    if (!std::isfinite(low) || !std::isfinite(high)) low = -1, high = 1;
    double span = high - low;
    if (!(span > std::max(std::abs(low), std::abs(high)) * 1e-12)) {
        const double half = high != 0 ? std::abs(high) * 0.01 : 1.0;
        low -= half;
        high += half;
        span = high - low;
    }
    const double step = TickStep(span * 1.02);
    const double first = std::floor((low - span * 0.01) / step) * step;
    const double last = std::ceil((high + span * 0.01) / step) * step;
    axis->setRange(first, last);
    axis->setTickCount(static_cast<int>(std::lround((last - first) / step)) + 1);
    return axis;
}

void Attach(QChart& chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

QLineSeries* Line(const char* name, QColor color, Qt::PenStyle style, double width) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(color);
    pen.setStyle(style);
    pen.setWidthF(width);
    series->setPen(pen);
    return series;
}

// Thousands of points: a line series without its line draws all markers in one paint, where
// a scatter series makes a graphics item of every marker (seconds for 6145 points).
QLineSeries* Dots(const char* name, QColor color, double size) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(color);
    pen.setStyle(Qt::NoPen);
    series->setPen(pen);
    series->setColor(color);
    series->setPointsVisible(true);
    series->setMarkerSize(size);
    return series;
}

QScatterSeries* Scatter(const char* name, QColor color, QScatterSeries::MarkerShape shape,
                        double size) {
    auto* series = new QScatterSeries;
    series->setName(name);
    series->setMarkerShape(shape);
    series->setMarkerSize(size);
    series->setColor(color);
    series->setBorderColor(color.darker(130));
    return series;
}

double DotSize(const FitPlotData& data) {
    return data.points.size() > 1000 ? 2.5 : 4;
}

std::unique_ptr<QChart> NewChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    return chart;
}

}  // namespace

QString NumberText(double value, int digits) {
    return QString::fromStdString(SignificantText(value, digits));
}

QString ChartTitle(const char* what, const FitPlotData& data) {
    const QString s = data.s ? "s = " + NumberText(*data.s) : QStringLiteral("s not defined");
    return QStringLiteral("%1: order %2, %3").arg(what).arg(data.order).arg(s);
}

std::unique_ptr<QChart> MakeCurveChart(const FitPlotData& data) {
    auto chart = NewChart(ChartTitle("Calibration curve", data));
    auto* points = Dots(kPointsSeries, kPointColor, DotSize(data));
    auto* curve = Line(kCurveSeries, kOutlierColor, Qt::SolidLine, 1.5);
    QList<QPointF> pointList, curveList;
    pointList.reserve(static_cast<qsizetype>(data.points.size()));
    double low = 0, high = 0;
    bool first = true;
    const auto widen = [&](double y) {
        low = first ? y : std::min(low, y);
        high = first ? y : std::max(high, y);
        first = false;
    };
    for (const PlotPoint& p : data.points) {
        pointList.append({p.raw, p.reference});
        widen(p.reference);
    }
    for (const PlotPoint& p : data.curve) {
        curveList.append({p.raw, p.calculated});
        widen(p.calculated);
    }
    points->replace(pointList);
    curve->replace(curveList);
    auto* x = Axis("Raw reading", data.rawMin, data.rawMax);
    auto* y = Axis("Reference value", low, high);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(*chart, points, x, y);
    Attach(*chart, curve, x, y);
    return chart;
}

std::unique_ptr<QChart> MakeResidualChart(const FitPlotData& data) {
    auto chart = NewChart(ChartTitle("Residuals", data));
    auto* differences = Dots(kDifferencesSeries, kPointColor, DotSize(data));
    // Few by nature, so a scatter series with its square markers.
    auto* outliers = Scatter(kOutliersSeries, kOutlierColor, QScatterSeries::MarkerShapeRectangle,
                             data.points.size() > 1000 ? 8 : 11);
    QList<QPointF> normal, flagged;
    double bound = 0;
    for (const PlotPoint& p : data.points) {
        (p.outlier ? flagged : normal).append({p.raw, p.difference});
        bound = std::max(bound, std::abs(p.difference));
    }
    differences->replace(normal);
    outliers->replace(flagged);
    auto* zero = Line(kZeroSeries, Qt::black, Qt::SolidLine, 1);
    zero->append(data.rawMin, 0);
    zero->append(data.rawMax, 0);
    auto* x = Axis("Raw reading", data.rawMin, data.rawMax);
    if (data.s) bound = std::max(bound, 2 * *data.s);
    auto* y = Axis("Difference", -bound, bound);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(*chart, zero, x, y);
    if (data.s) {
        auto* upper = Line(kBandSeries, QColor(0x2c, 0xa0, 0x2c), Qt::DashLine, 1);
        upper->append(data.rawMin, 2 * *data.s);
        upper->append(data.rawMax, 2 * *data.s);
        auto* lower = Line(kBandSeries, QColor(0x2c, 0xa0, 0x2c), Qt::DashLine, 1);
        lower->append(data.rawMin, -2 * *data.s);
        lower->append(data.rawMax, -2 * *data.s);
        Attach(*chart, upper, x, y);
        Attach(*chart, lower, x, y);
        // One legend entry for the band.
        chart->legend()->markers(lower).constFirst()->setVisible(false);
    }
    Attach(*chart, differences, x, y);
    Attach(*chart, outliers, x, y);
    if (flagged.isEmpty()) chart->legend()->markers(outliers).constFirst()->setVisible(false);
    return chart;
}

void RenderChart(QChart& chart, QPainter& painter, const QRectF& target) {
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), target.size()));
    scene.setSceneRect(QRectF(QPointF(0, 0), target.size()));
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    scene.removeItem(&chart);
}

}  // namespace vemtra
