// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_charts.h"

#include <QCoreApplication>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/fit_details/fit_axis.h"
#include "core/number_format.h"
#include "core/quantity_units.h"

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

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

const QColor kConfidenceColor{0xff, 0x7f, 0x0e};
const QColor kPredictionColor{0x2c, 0xa0, 0x2c};
const QColor kErrorBarColor{0x55, 0x55, 0x55};

// Lines given in data units, drawn in the plot area wherever the chart is drawn (view, export,
// print), without a legend entry: the error bars (Qt Charts has none, and a series per bar would
// not carry thousands of points) and the residuals' zero line (a series' entry, even hidden,
// takes room in the legend's row).
class Segments : public QGraphicsObject {
  public:
    // series: one attached to the chart's axes, for the mapping; cap: half-width in pixels of
    // the ticks across both ends, 0 for none.
    Segments(QChart& chart, QAbstractSeries& series, QList<QLineF> segments, const QPen& pen,
             qreal cap, const char* name)
        : QGraphicsObject(&chart),
          chart_(chart),
          series_(series),
          segments_(std::move(segments)),
          pen_(pen),
          cap_(cap) {
        setObjectName(name);
        // Above the bands, below the points.
        setZValue(4.5);
        QObject::connect(&chart, &QChart::plotAreaChanged, this, [this] {
            prepareGeometryChange();
            update();
        });
    }
    QRectF boundingRect() const override { return chart_.plotArea(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->save();
        painter->setClipRect(chart_.plotArea());
        painter->setPen(pen_);
        const QPointF tick(cap_, 0);
        for (const QLineF& segment : segments_) {
            const QPointF p1 = chart_.mapToPosition(segment.p1(), &series_);
            const QPointF p2 = chart_.mapToPosition(segment.p2(), &series_);
            painter->drawLine(p1, p2);
            if (cap_ > 0) {
                painter->drawLine(p1 - tick, p1 + tick);
                painter->drawLine(p2 - tick, p2 + tick);
            }
        }
        painter->restore();
    }

  private:
    QChart& chart_;
    QAbstractSeries& series_;
    QList<QLineF> segments_;
    QPen pen_;
    qreal cap_;
};

// The band from lower to upper as one series (one legend entry: a hidden entry still takes
// room in the legend's row).
QAreaSeries* Band(const char* what, const FitPlotData& data, const char* objectName,
                  QLineSeries* upper, QLineSeries* lower) {
    auto* area = new QAreaSeries(upper, lower);
    // The area does not own its boundary lines: it takes them as children, so the chart's end
    // frees them too.
    upper->setParent(area);
    lower->setParent(area);
    area->setName(QStringLiteral("%1 (%2)").arg(what, Q(data.bandRule)));
    area->setObjectName(objectName);
    return area;
}

// The bands around the curve, or around zero for the residuals: the confidence band filled,
// the prediction band as its dashed outline.
void AddBandSeries(QChart& chart, const FitPlotData& data, bool aroundZero, QAbstractAxis* x,
                   QAbstractAxis* y) {
    if (data.bands.empty()) return;
    QLineSeries* lines[4];
    for (QLineSeries*& line : lines) line = new QLineSeries;
    for (const PlotBand& b : data.bands) {
        const double centre = aroundZero ? 0 : b.value;
        lines[0]->append(b.raw, centre + b.confidence);
        lines[1]->append(b.raw, centre - b.confidence);
        lines[2]->append(b.raw, centre + b.prediction);
        lines[3]->append(b.raw, centre - b.prediction);
    }
    QColor fill = kConfidenceColor;
    fill.setAlpha(70);
    QAreaSeries* confidence = Band(kConfidenceSeries, data, kConfidenceName, lines[0], lines[1]);
    confidence->setBrush(fill);
    confidence->setPen(QPen(kConfidenceColor, 0.8));
    QAreaSeries* prediction = Band(kPredictionSeries, data, kPredictionName, lines[2], lines[3]);
    prediction->setBrush(Qt::NoBrush);
    QPen dashed(kPredictionColor, 1.2);
    dashed.setStyle(Qt::DashLine);
    prediction->setPen(dashed);
    Attach(chart, confidence, x, y);
    Attach(chart, prediction, x, y);
    // The marks drawn as the bands are.
    for (QLegendMarker* marker : chart.legend()->markers(confidence)) {
        marker->setShape(QLegend::MarkerShapeRectangle);
        marker->setBrush(fill);
        marker->setPen(QPen(kConfidenceColor));
    }
    for (QLegendMarker* marker : chart.legend()->markers(prediction)) {
        marker->setShape(QLegend::MarkerShapeRectangle);
        marker->setBrush(Qt::NoBrush);
        marker->setPen(dashed);
    }
}

// Error bars on the points of series where u(y) is known, and their legend entry.
void AddErrorBars(QChart& chart, const FitPlotData& data, QXYSeries& series, bool residual,
                  QAbstractAxis* x, QAbstractAxis* y) {
    if (data.uRef.size() != data.points.size() || data.points.empty()) return;
    QList<QLineF> bars;
    bars.reserve(static_cast<qsizetype>(data.points.size()));
    for (std::size_t i = 0; i < data.points.size(); ++i) {
        const PlotPoint& p = data.points[i];
        const double centre = residual ? p.difference : p.reference;
        bars.append(QLineF(p.raw, centre - data.uRef[i], p.raw, centre + data.uRef[i]));
    }
    new Segments(chart, series, std::move(bars), QPen(kErrorBarColor, 1),
                 data.points.size() > 200 ? 0 : 3, kErrorBarsName);
    // No points: a legend entry only.
    auto* legend = Line(kErrorBarSeries, kErrorBarColor, Qt::SolidLine, 1);
    legend->setObjectName(kErrorBarsName);
    Attach(chart, legend, x, y);
}

// The lowest and highest value the bands and error bars reach, folded into low and high.
void Widen(const FitPlotData& data, bool residual, double& low, double& high) {
    for (const PlotBand& b : data.bands) {
        const double centre = residual ? 0 : b.value;
        low = std::min(low, centre - b.prediction);
        high = std::max(high, centre + b.prediction);
    }
    if (data.uRef.size() != data.points.size()) return;
    for (std::size_t i = 0; i < data.points.size(); ++i) {
        const double centre = residual ? data.points[i].difference : data.points[i].reference;
        low = std::min(low, centre - data.uRef[i]);
        high = std::max(high, centre + data.uRef[i]);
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
    // A size smaller than the axes', so that the residuals' four entries fit beside the outlier
    // list of a 640-pixel window.
    QFont font = chart->legend()->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    chart->legend()->setFont(font);
    chart->setBackgroundRoundness(0);
    return chart;
}

}  // namespace

QString NumberText(double value, int digits) {
    return QString::fromStdString(SignificantText(value, digits));
}

QString ChartTitle(const char* what, const FitPlotData& data) {
    QString s = data.s ? "s = " + NumberText(*data.s) : QStringLiteral("s not defined");
    if (!data.method.empty())
        s = QStringLiteral("known uncertainties (%1), \u03c7\u00b2/\u03bd = %2")
                .arg(Q(data.method),
                     data.chiSquaredPerNu ? NumberText(*data.chiSquaredPerNu, 4) : "-");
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
    if (!first) Widen(data, false, low, high);
    auto* x = Axis(Q(data.rawTitle), data.rawMin, data.rawMax);
    auto* y = Axis(Q(data.referenceTitle), low, high);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The bands under the curve and the points.
    AddBandSeries(*chart, data, false, x, y);
    Attach(*chart, points, x, y);
    Attach(*chart, curve, x, y);
    MarkAsDots(*chart, points);
    AddErrorBars(*chart, data, *points, false, x, y);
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
    auto* x = Axis(Q(data.rawTitle), data.rawMin, data.rawMax);
    if (data.s && data.bands.empty()) bound = std::max(bound, 2 * *data.s);
    double low = -bound, high = bound;
    Widen(data, true, low, high);
    bound = std::max(-low, high);
    const std::string unit = data.referenceUnit.empty() ? "" : ", " + data.referenceUnit;
    auto* y = Axis(Q("Difference (calc. \u2212 ref." + unit + ")"), -bound, bound);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    AddBandSeries(*chart, data, true, x, y);
    Attach(*chart, differences, x, y);
    MarkAsDots(*chart, differences);
    // Only when there are some: an empty series' hidden entry would still take legend room.
    if (flagged.isEmpty())
        delete outliers;
    else
        Attach(*chart, outliers, x, y);
    // Across the whole plot and above the points, so thousands of points never hide them.
    const auto across = [&](const char* name, QColor color, Qt::PenStyle style, double level) {
        auto* line = Line(name, color, style, 1);
        line->append(x->min(), level);
        line->append(x->max(), level);
        Attach(*chart, line, x, y);
        return line;
    };
    // The zero line needs no legend entry: the axis says it.
    auto* zero = new Segments(*chart, *differences, {QLineF(x->min(), 0, x->max(), 0)},
                              QPen(Qt::black, 1), 0, kZeroLineName);
    zero->setZValue(8);
    AddErrorBars(*chart, data, *differences, true, x, y);
    // The bands, where the curve has them, are the +-2s band made exact: the curve's own
    // uncertainty is in them too.
    if (data.s && data.bands.empty()) {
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
