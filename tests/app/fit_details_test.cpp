// SPDX-License-Identifier: GPL-3.0-or-later
// The "Fit details" window offscreen: it follows the main window's runs, flags the outliers
// where they are, recommends an order and uses it, evaluates readings, and its plots come out
// as valid SVG holding the points, PNG of the stated size and PDF with readable text.
// Expected values come from exact least squares worked out apart from the program (rational
// arithmetic, F table at 5 %) and from the textbook formulas of the straight line.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QXmlStreamReader>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <clocale>
#include <cmath>

#include "app/fit_charts.h"
#include "app/fit_details_window.h"
#include "app/fit_export.h"
#include "form_fixture.h"

namespace vemtra::testing {
namespace {

// Order 2 fits these 7 points (3 + 2x + x^2/2 with small errors); F for a third term is 1.86.
const char* const kProbe7 = "1 5.52\n2 8.97\n3 13.51\n4 19.0\n5 25.49\n6 33.03\n7 41.48\n";

// y = 1 + 2x -+ 0.01 for x = 0..19 after a comment line; x = 10 (editor line 11) is 1 too high.
QString OutlierLine() {
    QString text = "; a straight line with one bad reading\n";
    for (int x = 0; x < 20; ++x) {
        const double y = 1 + 2 * x + (x % 2 ? 0.01 : -0.01) + (x == 10 ? 1 : 0);
        text += QString::number(x) + ' ' + QString::number(y, 'f', 2) + '\n';
    }
    return text;
}

// 5 - 1.5x + x^2/4 - x^3/50 plus errors, x = 0..15: the cubic term is needed, a fourth is not.
const char* const kCubic16 =
    "0 5.013\n1 3.709\n2 2.848\n3 2.227\n4 1.709\n5 1.231\n6 0.702\n7 -0.114\n8 -1.231\n"
    "9 -2.846\n10 -4.988\n11 -7.877\n12 -11.542\n13 -16.203\n14 -21.875\n15 -28.77\n";

int SeriesCount(const QChartView* view, const char* name) {
    int count = 0;
    for (QAbstractSeries* series : view->chart()->series()) {
        if (series->name() == name)
            count += static_cast<int>(qobject_cast<QXYSeries*>(series)->count());
    }
    return count;
}

class FitDetails : public FormTest {
  protected:
    // The main window with text in its editor after "calculate", and its "Fit details".
    FitDetailsWindow& Open(const QString& text, int orderIndex, bool offset = false) {
        Start();
        Type(text);
        OrderList()->setCurrentIndex(orderIndex);
        OffsetBox()->setChecked(offset);
        ClickCalculate();
        Pick("FitDetails1");
        auto* window = form_->findChild<FitDetailsWindow*>();
        EXPECT_TRUE(window && window->isVisible());
        return *window;
    }
};

TEST_F(FitDetails, FollowsACalculation) {
    struct Case {
        const char* name;
        QString text;
        int orderIndex;
        bool offset;
        int points;
        QStringList outlierLines;  // as the list shows them
        int recommended;
        double rawMin, rawMax;
    };
    const Case cases[] = {
        {"probe", kProbe7, 1, false, 7, {}, 2, 1, 7},
        {"outlier", OutlierLine(), 0, false, 20, {"line #12"}, 1, 0, 19},
        {"cubic", kCubic16, 4, false, 16, {}, 3, 0, 15},
        {"offset", "32770 1.5\n32772 2.5\n32775 4.1\n32779 6.0\n", 0, true, 4, {}, 1, 32770, 32779},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitDetailsWindow& window = Open(c.text, c.orderIndex, c.offset);
        ASSERT_TRUE(window.hasReport());
        EXPECT_FALSE(window.status->isVisible());
        EXPECT_EQ(SeriesCount(window.curveView, kPointsSeries), c.points);
        EXPECT_EQ(SeriesCount(window.curveView, kCurveSeries), kCurveSamples);
        EXPECT_EQ(SeriesCount(window.residualView, kDifferencesSeries) +
                      SeriesCount(window.residualView, kOutliersSeries),
                  c.points);
        EXPECT_EQ(SeriesCount(window.residualView, kOutliersSeries), c.outlierLines.size());
        QStringList shown;
        for (int i = 0; i < window.outlierList->count(); ++i)
            shown << window.outlierList->item(i)->text().section(':', 0, 0);
        EXPECT_EQ(shown, c.outlierLines.isEmpty() ? QStringList{"none"} : c.outlierLines);
        EXPECT_EQ(window.plotData().rawMin, c.rawMin);
        EXPECT_EQ(window.plotData().rawMax, c.rawMax);
        ASSERT_TRUE(window.evidence());
        EXPECT_EQ(window.evidence()->orders.recommended, c.recommended);
        const QList<QTableWidgetItem*> selected = window.orderTable->selectedItems();
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(window.orderTable->item(selected.first()->row(), 0)->text(),
                  QString::number(c.recommended) + " (recommended)");
    }
}

TEST_F(FitDetails, UseThisOrderCalculatesAgainInTheMainWindow) {
    FitDetailsWindow& window = Open(kCubic16, 1);
    EXPECT_EQ(window.plotData().order, 2);
    window.useOrderButton->click();
    EXPECT_EQ(OrderList()->currentIndex(), 2);
    const QString report = Results()->toPlainText();
    EXPECT_TRUE(report.contains("A[3] =")) << report.toStdString();
    EXPECT_FALSE(report.contains("A[4] ="));
    EXPECT_EQ(window.plotData().order, 3);
    EXPECT_EQ(window.coefficientTable->rowCount(), 4);
    EXPECT_TRUE(window.windowTitle().contains("Fit details"));
}

TEST_F(FitDetails, SaysSoWhenTheRunEndedWithoutAReport) {
    FitDetailsWindow& window = Open(kProbe7, 1);
    Type("not a data line\n");
    ClickCalculate();
    EXPECT_FALSE(window.hasReport());
    EXPECT_TRUE(window.status->text().contains("ended without a report"));
    EXPECT_FALSE(window.tabs->isEnabled());
    EXPECT_FALSE(window.savePlotsButton->isEnabled());
    EXPECT_EQ(window.coefficientTable->rowCount(), 0);
}

TEST_F(FitDetails, IsTheLastResultsItemAndOpensOnce) {
    FitDetailsWindow& window = Open(kProbe7, 1);
    const QList<QAction*> items = Child<QMenu>("Results1")->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[2]->objectName(), "FitDetails1");
    EXPECT_EQ(items[2]->text(), "Fit details");
    EXPECT_TRUE(items[2]->shortcut().isEmpty());
    window.close();
    Pick("FitDetails1");
    EXPECT_EQ(form_->findChildren<FitDetailsWindow*>().size(), 1);
    EXPECT_TRUE(window.isVisible());
    // A run while the window is hidden shows when it opens again.
    window.close();
    OrderList()->setCurrentIndex(2);
    ClickCalculate();
    EXPECT_EQ(window.plotData().order, 2);
    Pick("FitDetails1");
    EXPECT_EQ(window.plotData().order, 3);
}

TEST_F(FitDetails, FitsA1024By768ScreenWithTipsAndTabOrder) {
    FitDetailsWindow& window = Open(kProbe7, 1);
    // The whole window with its frame and a panel on a 1024 x 768 screen.
    for (const QSize& size : {window.minimumSize(), window.minimumSizeHint()}) {
        EXPECT_LE(size.width(), 1000);
        EXPECT_LE(size.height(), 700);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             window.outlierList, window.coefficientTable, window.orderTable, window.useOrderButton,
             window.evaluateField, window.savePlotsButton, window.printButton, window.closeButton})
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
    // Tab moves from the field through the buttons.
    window.evaluateField->setFocus();
    EXPECT_EQ(window.evaluateField->nextInFocusChain(), window.savePlotsButton);
}

// value and U of a new reading on the straight line, by the textbook formulas of simple
// regression: y0 = a + b x0, U = 2 s sqrt(1 + 1/n + (x0 - mean)^2 / Sxx).
TEST_F(FitDetails, EvaluatesReadingsAndRefusesOthers) {
    FitDetailsWindow& window = Open(OutlierLine(), 0);
    std::vector<long double> xs, ys;
    for (int x = 0; x < 20; ++x) {
        xs.push_back(x);
        ys.push_back(std::stold(
            QString::number(1 + 2 * x + (x % 2 ? 0.01 : -0.01) + (x == 10 ? 1 : 0), 'f', 2)
                .toStdString()));
    }
    const long double n = 20, mean = 9.5L;
    long double sxx = 0, sxy = 0, ymean = 0;
    for (long double y : ys) ymean += y / n;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        sxx += (xs[i] - mean) * (xs[i] - mean);
        sxy += (xs[i] - mean) * (ys[i] - ymean);
    }
    const long double b = sxy / sxx, a = ymean - b * mean;
    long double rss = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) rss += std::pow(ys[i] - a - b * xs[i], 2.0L);
    const long double s = std::sqrt(rss / 18);

    const char* locales[] = {"C", "de_DE.UTF-8"};
    for (const char* locale : locales) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        for (const long double x0 : {10.0L, 0.0L, 19.0L, 3.25L}) {
            window.evaluateField->setText(QString::number(static_cast<double>(x0), 'g', 10));
            const QString shown = window.evaluateResult->text();
            const QRegularExpressionMatch m =
                QRegularExpression(R"(^(\S+) \x{00b1} (\S+) )").match(shown);
            ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
            const long double u = 2 * s * std::sqrt(1 + 1 / n + (x0 - mean) * (x0 - mean) / sxx);
            EXPECT_NEAR(m.captured(1).toDouble(), static_cast<double>(a + b * x0), 1e-9);
            EXPECT_NEAR(m.captured(2).toDouble(), static_cast<double>(u),
                        1e-3 * static_cast<double>(u));
        }
        const std::pair<const char*, const char*> refusals[] = {
            {"19.5", "outside the calibrated range 0 to 19"},
            {"-1", "outside the calibrated range"},
            {"10,5", "not a number: <10,5>"},
            {"ten", "not a number: <ten>"},
            {"1e99999", "out of range: <1e99999>"},
            {"  ", "Type a raw reading"},
        };
        for (const auto& [typed, expected] : refusals) {
            window.evaluateField->setText(typed);
            EXPECT_TRUE(window.evaluateResult->text().contains(expected))
                << typed << ": " << window.evaluateResult->text().toStdString();
            EXPECT_FALSE(window.evaluateResult->text().contains(u'\u00b1'));
        }
    }
    std::setlocale(LC_ALL, "C");
}

TEST_F(FitDetails, ExactFitHasNoUncertainty) {
    FitDetailsWindow& window = Open("1 2\n2 5\n", 0);
    window.evaluateField->setText("1.5");
    EXPECT_TRUE(window.evaluateResult->text().contains("no uncertainty"));
    EXPECT_TRUE(window.statistics->text().contains("not defined"));
}

// Circles of the point colour in an SVG picture, as (cx, cy) in picture units: each group's
// transform="matrix(a,b,c,d,e,f)" applied.
std::vector<QPointF> PointCircles(const QByteArray& svg) {
    std::vector<QPointF> circles;
    QXmlStreamReader xml(svg);
    std::vector<std::pair<QString, QTransform>> groups{{"none", QTransform()}};
    const QRegularExpression matrix(R"(matrix\(([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^)]+)\))");
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"g") {
            const QString fill = xml.attributes().value("fill").toString();
            QTransform transform = groups.back().second;
            const auto m = matrix.match(xml.attributes().value("transform").toString());
            if (m.hasMatch()) {
                transform = QTransform(m.captured(1).toDouble(), m.captured(2).toDouble(),
                                       m.captured(3).toDouble(), m.captured(4).toDouble(),
                                       m.captured(5).toDouble(), m.captured(6).toDouble()) *
                            transform;
            }
            groups.emplace_back(fill.isEmpty() ? groups.back().first : fill, transform);
        } else if (xml.isEndElement() && xml.name() == u"g") {
            groups.pop_back();
        } else if (xml.isStartElement() && xml.name() == u"circle" &&
                   groups.back().first == kPointColor.name()) {
            circles.push_back(groups.back().second.map(QPointF(
                xml.attributes().value("cx").toDouble(), xml.attributes().value("cy").toDouble())));
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return circles;
}

// The circles are the points: an axis-parallel affine image of (raw, value), value the
// reference (upper chart) or the difference (lower chart).
void ExpectImageOf(std::vector<QPointF> circles, const std::vector<QPointF>& values) {
    ASSERT_EQ(circles.size(), values.size());
    std::sort(circles.begin(), circles.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    std::vector<QPointF> sorted = values;
    std::sort(sorted.begin(), sorted.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    const QPointF &c0 = circles.front(), &c1 = circles.back();
    const QPointF &v0 = sorted.front(), &v1 = sorted.back();
    const double sx = (c1.x() - c0.x()) / (v1.x() - v0.x());
    // y from the two values furthest apart.
    const auto [lo, hi] = std::minmax_element(sorted.begin(), sorted.end(),
                                              [](QPointF a, QPointF b) { return a.y() < b.y(); });
    const QPointF& clo = circles[static_cast<std::size_t>(lo - sorted.begin())];
    const QPointF& chi = circles[static_cast<std::size_t>(hi - sorted.begin())];
    const double sy = (chi.y() - clo.y()) / (hi->y() - lo->y());
    EXPECT_LT(sy, 0);  // up is smaller on the page
    for (std::size_t i = 0; i < circles.size(); ++i) {
        EXPECT_NEAR(circles[i].x(), c0.x() + sx * (sorted[i].x() - v0.x()), 0.05) << i;
        EXPECT_NEAR(circles[i].y(), clo.y() + sy * (sorted[i].y() - lo->y()), 0.05) << i;
    }
}

TEST_F(FitDetails, SavesSvgHoldingThePoints) {
    FitDetailsWindow& window = Open(kProbe7, 1);
    const QString name = Path("plots.svg");
    dialogs_.saveAnswers.push_back(name);
    window.savePlotsButton->click();
    ASSERT_TRUE(QFile::exists(name)) << dialogs_.boxes.join('|').toStdString();
    const QByteArray svg = ReadBytes(name);
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    std::vector<QPointF> upper, lower;
    for (const QPointF& c : PointCircles(svg))
        (c.y() < kExportChartSize.height() ? upper : lower).push_back(c);
    std::vector<QPointF> references, differences;
    for (const PlotPoint& p : window.plotData().points) {
        references.emplace_back(p.raw, p.reference);
        differences.emplace_back(p.raw, p.difference);
    }
    ExpectImageOf(upper, references);
    ExpectImageOf(lower, differences);
}

TEST_F(FitDetails, SavesPngOfTheStatedSizeAndPdfWithText) {
    FitDetailsWindow& window = Open(OutlierLine(), 0);
    dialogs_.saveAnswers = {Path("plots.PNG"), Path("plots.pdf"), Path("plots.txt")};
    window.savePlotsButton->click();
    window.savePlotsButton->click();
    window.savePlotsButton->click();
    const QImage image(Path("plots.PNG"));
    EXPECT_EQ(image.size(), QSize(960, 1080));
    EXPECT_EQ(image.pixelColor(480, 5), QColor(Qt::white));

    QProcess text;
    text.start("pdftotext", {Path("plots.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    // The face joins "ff" into one glyph.
    const QString words =
        QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0xFB00), "ff");
    for (const char* expected : {"Calibration curve: order 1", "Residuals: order 1", "Raw reading",
                                 "Reference value", "Difference", "Suspected outliers"})
        EXPECT_TRUE(words.contains(expected)) << expected << " in " << words.toStdString();

    EXPECT_FALSE(QFile::exists(Path("plots.txt")));
    EXPECT_TRUE(dialogs_.boxes.last().startsWith("Error: Cannot save plots as plots.txt"))
        << dialogs_.boxes.join('|').toStdString();
}

TEST_F(FitDetails, PrintsChartsAndEvidence) {
    FitDetailsWindow& window = Open(kCubic16, 2);
    dialogs_.pdfPath = Path("details.pdf");
    window.printButton->click();
    EXPECT_EQ(dialogs_.boxes, QStringList{"Print"});
    QProcess text;
    text.start("pdftotext", {dialogs_.pdfPath, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Calibration curve: order 3"));
    EXPECT_TRUE(pages[0].contains("Residuals: order 3"));
    // The evidence as vemtra-calc --evidence words it.
    EXPECT_TRUE(pages[1].contains("Fit evidence: order 3"));
    EXPECT_TRUE(pages[1].contains("Recommended order: 3"));

    dialogs_.hasDefaultPrinter = false;
    window.printButton->click();
    EXPECT_EQ(dialogs_.boxes.last(), "Error: There is no default printer currently selected");
}

}  // namespace
}  // namespace vemtra::testing
