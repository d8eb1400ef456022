// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_charts.h"

#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/fit_details/fit_axis.h"
#include "core/number_format.h"

namespace vemtra {
namespace {

// Value axes with room around the data and short tick labels (fit_axis.h). Fixed ticks:
// Qt's dynamic ticks do not return on a span of 1e-19 (the differences of an exact fit).
QCategoryAxis* Axis(const QString& title, double low, double high) {
    auto* axis = new QCategoryAxis;
    axis->setTitleText(title);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const AxisTicks ticks = AxisTicksOf(low, high);
    axis->setRange(ticks.first, ticks.last);
    axis->setStartValue(ticks.first);
    for (std::size_t i = 0; i < ticks.values.size(); ++i)
        axis->append(ticks.labels[i], ticks.values[i]);
    return axis;
}

void Attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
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

// The legend's mark of a Dots series: a dot of its colour, not the line it does not draw.
void MarkAsDots(QChart& chart, QXYSeries* series) {
    for (QLegendMarker* marker : chart.legend()->markers(series)) {
        marker->setShape(QLegend::MarkerShapeCircle);
        marker->setBrush(series->color());
        marker->setPen(QPen(series->color()));
    }
}

double DotSize(const FitPlotData& data) {
    return data.points.size() > 1000 ? 2.5 : 4;
}

std::unique_ptr<QChart> NewChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Lines as lines, points as points.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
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
    MarkAsDots(*chart, points);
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
    auto* x = Axis("Raw reading", data.rawMin, data.rawMax);
    if (data.s) bound = std::max(bound, 2 * *data.s);
    auto* y = Axis("Difference (calc. \u2212 ref.)", -bound, bound);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(*chart, differences, x, y);
    Attach(*chart, outliers, x, y);
    MarkAsDots(*chart, differences);
    if (flagged.isEmpty()) chart->legend()->markers(outliers).constFirst()->setVisible(false);
    // Across the whole plot and above the points, so thousands of points never hide them.
    const auto across = [&](const char* name, QColor color, Qt::PenStyle style, double level) {
        auto* line = Line(name, color, style, 1);
        line->append(x->min(), level);
        line->append(x->max(), level);
        Attach(*chart, line, x, y);
        return line;
    };
    across(kZeroSeries, Qt::black, Qt::SolidLine, 0);
    if (data.s) {
        const QColor band(0x2c, 0xa0, 0x2c);
        across(kBandSeries, band, Qt::DashLine, 2 * *data.s);
        auto* lower = across(kBandSeries, band, Qt::DashLine, -2 * *data.s);
        // One legend entry for the band.
        chart->legend()->markers(lower).constFirst()->setVisible(false);
    }
    return chart;
}

void LayOutChart(QChart& chart, QGraphicsScene& scene, const QSizeF& size) {
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    // Laid out now, not at the next turn of the event loop, so the plot area is known.
    if (chart.layout() != nullptr) chart.layout()->activate();
}

void AlignPlotAreas(QChart& upper, QChart& lower) {
    // The chart with the narrower axis labels takes the difference as extra margin; its axes
    // and grid follow, as they do not after setPlotArea.
    const qreal shift = lower.plotArea().left() - upper.plotArea().left();
    QChart& narrower = shift > 0 ? upper : lower;
    const int extra = static_cast<int>(std::lround(std::abs(shift)));
    if (extra == 0) return;
    narrower.setMargins(narrower.margins() + QMargins(extra, 0, 0, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (narrower.layout() != nullptr) narrower.layout()->activate();
}

}  // namespace vemtra
