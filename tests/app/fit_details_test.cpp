// SPDX-License-Identifier: GPL-3.0-or-later
// The "Fit details" window offscreen, its controls found by their object names: it follows
// the main window's runs, flags the outliers where they are and shows their lines in the
// editor, recommends an order, uses one and marks it, evaluates readings, names its input,
// exports what vemtra-calc writes for the same input, and its plots come out as valid SVG
// holding the points, PNG of the stated size and PDF with readable text.
// Expected values come from exact least squares worked out apart from the program (rational
// arithmetic, F table at 5 %) and from the textbook formulas of the straight line.
#include <QBuffer>
#include <QCheckBox>
#include <QFileInfo>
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
#include <QTextBlock>
#include <QXmlStreamReader>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <clocale>
#include <cmath>
#include <map>

#include "app/fit_details/fit_axis.h"
#include "app/fit_details/fit_charts.h"
#include "app/fit_details/fit_details_window.h"
#include "app/fit_details/fit_export.h"
#include "app/fit_details/window_placement.h"
#include "form_fixture.h"
#include "support/process_runner.h"

namespace vemtra::testing {
namespace {

// Order 2 fits these 7 points (3 + 2x + x^2/2 with small errors); F for a third term is 1.86.
const char* const kProbe7 = "1 5.52\n2 8.97\n3 13.51\n4 19.0\n5 25.49\n6 33.03\n7 41.48\n";

// y = 1 + 2x -+ 0.01 for x = 0..19 after a comment line; x = 10 (editor line 12) is 1 too high.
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
    // A control of the details window by its object name.
    template <typename T = QWidget>
    T* Part(const char* name) const {
        auto* window = form_->findChild<FitDetailsWindow*>();
        T* part = window ? window->findChild<T*>(name) : nullptr;
        if (part == nullptr) ADD_FAILURE() << "no " << name;
        return part;
    }
    QPushButton* Button(const char* name) const { return Part<QPushButton>(name); }
    QChartView* Chart(const char* name) const { return Part<QChartView>(name); }
    QTableWidget* Orders() const { return Part<QTableWidget>("orderTable"); }
    QString SelectedOrder() const {
        const QList<QTableWidgetItem*> selected = Orders()->selectedItems();
        return selected.isEmpty() ? QString() : Orders()->item(selected.first()->row(), 0)->text();
    }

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
        QString selectedOrder;  // the order in use, marked
    };
    const Case cases[] = {
        {"probe", kProbe7, 1, false, 7, {}, 2, 1, 7, "2 \u2605 \u25c0"},
        {"outlier", OutlierLine(), 0, false, 20, {"line 12"}, 1, 0, 19, "1 \u2605 \u25c0"},
        {"cubic", kCubic16, 4, false, 16, {}, 3, 0, 15, "5 \u25c0"},
        {"offset",
         "32770 1.5\n32772 2.5\n32775 4.1\n32779 6.0\n",
         0,
         true,
         4,
         {},
         1,
         32770,
         32779,
         "1 \u2605 \u25c0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitDetailsWindow& window = Open(c.text, c.orderIndex, c.offset);
        ASSERT_TRUE(window.hasReport());
        EXPECT_FALSE(Part<QLabel>("status")->isVisible());
        EXPECT_EQ(SeriesCount(Chart("curveView"), kPointsSeries), c.points);
        EXPECT_EQ(SeriesCount(Chart("curveView"), kCurveSeries), kCurveSamples);
        EXPECT_EQ(SeriesCount(Chart("residualView"), kDifferencesSeries) +
                      SeriesCount(Chart("residualView"), kOutliersSeries),
                  c.points);
        EXPECT_EQ(SeriesCount(Chart("residualView"), kOutliersSeries), c.outlierLines.size());
        auto* outliers = Part<QListWidget>("outlierList");
        QStringList shown;
        for (int i = 0; i < outliers->count(); ++i)
            shown << outliers->item(i)->text().section(':', 0, 0);
        EXPECT_EQ(shown, c.outlierLines.isEmpty() ? QStringList{"none"} : c.outlierLines);
        EXPECT_EQ(window.plotData().rawMin, c.rawMin);
        EXPECT_EQ(window.plotData().rawMax, c.rawMax);
        ASSERT_TRUE(window.evidence());
        EXPECT_EQ(window.evidence()->orders.recommended, c.recommended);
        EXPECT_EQ(SelectedOrder(), c.selectedOrder);
        // The recommended row says so, in words too, whichever row is in use.
        QStringList recommended;
        for (int r = 0; r < Orders()->rowCount(); ++r) {
            if (Orders()->item(r, 0)->toolTip().contains("recommended"))
                recommended << Orders()->item(r, 0)->text();
        }
        EXPECT_EQ(recommended.size(), 1);
        EXPECT_TRUE(recommended.value(0).startsWith(QString::number(c.recommended) + " \u2605"));
    }
}

// The bad reading of OutlierLine: chosen in the list, its row says "line 12", the difference
// calculated - reference (the fit passes about 0.95 below the reading: 1 - 1/n - (x - mean)^2 /
// Sxx of the straight line, give or take the 0.01 errors) and t, and the editor selects that
// line.
TEST_F(FitDetails, ChoosingAnOutlierSelectsItsLineInTheEditor) {
    Open(OutlierLine(), 0);
    auto* outliers = Part<QListWidget>("outlierList");
    ASSERT_EQ(outliers->count(), 1);
    const QString entry = outliers->item(0)->text();
    ASSERT_TRUE(entry.startsWith("line 12: difference ")) << entry.toStdString();
    const double difference = entry.section(' ', 3).section(',', 0, 0).toDouble();
    EXPECT_GT(difference, -0.97);
    EXPECT_LT(difference, -0.93);
    // Listed with its externally studentized residual, under the rule that flagged it.
    EXPECT_TRUE(entry.contains(", t = -")) << entry.toStdString();
    EXPECT_TRUE(Part<QLabel>("outlierRule")->text().contains("Bonferroni"));
    outliers->setCurrentRow(0);
    const QString row = Part<QLabel>("pointInfo")->text();
    EXPECT_TRUE(row.startsWith("line 12\nraw 10\nreference 21.99\n")) << row.toStdString();
    EXPECT_TRUE(row.contains("difference (calculated \u2212 reference) -0.9")) << row.toStdString();
    const QTextCursor cursor = Editor()->textCursor();
    EXPECT_EQ(cursor.block().blockNumber(), 11);
    EXPECT_EQ(cursor.selectedText(), "10 21.99");
}

TEST_F(FitDetails, UseThisOrderCalculatesAgainAndStaysOnIt) {
    FitDetailsWindow& window = Open(kCubic16, 1);
    EXPECT_EQ(window.plotData().order, 2);
    EXPECT_EQ(SelectedOrder(), "2 \u25c0");
    Orders()->selectRow(2);
    EXPECT_EQ(SelectedOrder(), "3 \u2605");
    Button("useOrderButton")->click();
    EXPECT_EQ(OrderList()->currentIndex(), 2);
    const QString report = Results()->toPlainText();
    EXPECT_TRUE(report.contains("A[3] =")) << report.toStdString();
    EXPECT_FALSE(report.contains("A[4] ="));
    EXPECT_EQ(window.plotData().order, 3);
    EXPECT_EQ(Part<QTableWidget>("coefficientTable")->rowCount(), 4);
    // The row just used stays the one chosen and is now the order in use.
    EXPECT_EQ(SelectedOrder(), "3 \u2605 \u25c0");
    EXPECT_EQ(Orders()->item(2, 0)->toolTip(), "Order 3: in use, recommended");
    EXPECT_TRUE(Button("useOrderButton")->isEnabled());
}

TEST_F(FitDetails, SaysSoWhenTheRunEndedWithoutAReport) {
    FitDetailsWindow& window = Open(kProbe7, 1);
    Type("not a data line\n");
    ClickCalculate();
    EXPECT_FALSE(window.hasReport());
    EXPECT_TRUE(Part<QLabel>("status")->text().contains("ended without a report"));
    EXPECT_FALSE(Part("tabs")->isEnabled());
    EXPECT_FALSE(Button("savePlotsButton")->isEnabled());
    EXPECT_FALSE(Button("exportButton")->isEnabled());
    EXPECT_EQ(Part<QTableWidget>("coefficientTable")->rowCount(), 0);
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
    for (const char* name : {"outlierList", "coefficientTable", "statisticsTable", "orderTable",
                             "useOrderButton", "evaluateField", "extrapolateBox", "savePlotsButton",
                             "exportButton", "printButton", "closeButton"})
        EXPECT_FALSE(Part(name)->toolTip().isEmpty()) << name;
    // Tab moves from the field through the buttons.
    EXPECT_EQ(Part("evaluateField")->nextInFocusChain(), Part("extrapolateBox"));
    EXPECT_EQ(Part("extrapolateBox")->nextInFocusChain(), Button("savePlotsButton"));
    EXPECT_EQ(Button("savePlotsButton")->nextInFocusChain(), Button("exportButton"));
}

// The whole window inside the screen's free area, the smallest screen it takes included.
TEST(FitDetailsPlacement, OpensInsideTheFreeArea) {
    const QSize wanted(900, 660), minimum(640, 480);
    struct Case {
        QRect free, expected;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {510, 210, 900, 660}}, {{0, 0, 1024, 768}, {62, 54, 900, 660}},
        {{0, 0, 800, 600}, {20, 30, 760, 540}},     {{0, 0, 640, 480}, {0, 0, 640, 480}},
        {{100, 30, 640, 450}, {100, 30, 640, 480}},  // below the minimum: its top left corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailsWindowGeometry(c.free, wanted, minimum), c.expected) << c.free.width();
}

// value and U of a new reading on the straight line, by the textbook formulas of simple
// regression: y0 = a + b x0, U = 2 s sqrt(1 + 1/n + (x0 - mean)^2 / Sxx).
TEST_F(FitDetails, EvaluatesReadingsAndRefusesOthers) {
    Open(OutlierLine(), 0);
    auto* field = Part<QLineEdit>("evaluateField");
    auto* result = Part<QLabel>("evaluateResult");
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
            field->setText(QString::number(static_cast<double>(x0), 'g', 10));
            const QString shown = result->text();
            const QRegularExpressionMatch m =
                QRegularExpression(R"(^(\S+) \x{00b1} (\S+) )").match(shown);
            ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
            const long double u = 2 * s * std::sqrt(1 + 1 / n + (x0 - mean) * (x0 - mean) / sxx);
            // Shown as GUM 7.2.6 asks: U to two significant digits (at most 5 % off, and never
            // lowered by more), the value to U's last decimal place.
            const QString shownU = m.captured(2);
            const int decimals =
                shownU.contains('.') ? int(shownU.size() - shownU.indexOf('.') - 1) : 0;
            EXPECT_NEAR(m.captured(1).toDouble(), static_cast<double>(a + b * x0),
                        0.5001 * std::pow(10.0, -decimals));
            EXPECT_NEAR(shownU.toDouble(), static_cast<double>(u), 0.05 * static_cast<double>(u));
            EXPECT_TRUE(shown.contains("k = 2, about ")) << shown.toStdString();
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
            field->setText(typed);
            EXPECT_TRUE(result->text().contains(expected))
                << typed << ": " << result->text().toStdString();
            EXPECT_FALSE(result->text().contains(u'\u00b1'));
        }
    }
    std::setlocale(LC_ALL, "C");
    // Beyond the range only when asked, and then said in words.
    field->setText("25");
    EXPECT_TRUE(result->text().contains("outside the calibrated range"))
        << result->text().toStdString();
    EXPECT_FALSE(result->text().contains("extrapolated"));
    Part<QCheckBox>("extrapolateBox")->setChecked(true);
    EXPECT_TRUE(result->text().contains(u'\u00b1')) << result->text().toStdString();
    EXPECT_TRUE(result->text().contains("extrapolated")) << result->text().toStdString();
    field->setText("10");
    EXPECT_FALSE(result->text().contains("extrapolated")) << result->text().toStdString();
}

TEST_F(FitDetails, ExactFitHasNoUncertainty) {
    Open("1 2\n2 5\n", 0);
    Part<QLineEdit>("evaluateField")->setText("1.5");
    EXPECT_TRUE(Part<QLabel>("evaluateResult")->text().contains("no uncertainty"));
    EXPECT_TRUE(Part<QLabel>("evidenceMessage")->text().contains("not defined"));
}

// Circles of the point colour and size in an SVG picture, as (cx, cy) in picture units: each
// group's transform="matrix(a,b,c,d,e,f)" applied.
std::vector<QPointF> PointCircles(const QByteArray& svg) {
    std::vector<QPointF> circles;
    std::vector<double> radii;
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
            radii.push_back(xml.attributes().value("r").toDouble());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The legend's marks are circles too, of another size than the points'.
    std::map<double, int> sizes;
    for (const double r : radii) ++sizes[r];
    const double common = std::max_element(sizes.begin(), sizes.end(), [](auto a, auto b) {
                              return a.second < b.second;
                          })->first;
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < circles.size(); ++i)
        if (radii[i] == common) points.push_back(circles[i]);
    return points;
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
    Button("savePlotsButton")->click();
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
    // The two charts share their x axis on the page: one reading, one column (to the half pixel
    // that whole-pixel margins allow).
    ASSERT_EQ(upper.size(), lower.size());
    const auto byX = [](QPointF a, QPointF b) { return a.x() < b.x(); };
    std::sort(upper.begin(), upper.end(), byX);
    std::sort(lower.begin(), lower.end(), byX);
    for (std::size_t i = 0; i < upper.size(); ++i) EXPECT_NEAR(upper[i].x(), lower[i].x(), 0.5);
}

TEST_F(FitDetails, SavesPngOfTheStatedSizeAndPdfWithText) {
    Open(OutlierLine(), 0);
    dialogs_.saveAnswers = {Path("plots.PNG"), Path("plots.pdf"), Path("plots.txt")};
    for (int i = 0; i < 3; ++i) Button("savePlotsButton")->click();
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
    Open(kCubic16, 2);
    dialogs_.pdfPath = Path("details.pdf");
    Button("printButton")->click();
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
    Button("printButton")->click();
    EXPECT_EQ(dialogs_.boxes.last(), "Error: There is no default printer currently selected");
}

// An input opened from a file: the title names it, "Save plots..." and "Export..." suggest
// "<input>-fit.<ext>" beside it, and each export writes the bytes vemtra-calc writes for the
// same file, order and offset (the C header dated by SOURCE_DATE_EPOCH in both).
class FitDetailsExports : public FitDetails {
  protected:
    void SetUp() override {
        FitDetails::SetUp();
        qputenv("SOURCE_DATE_EPOCH", "1765000000");
    }
    void TearDown() override { qunsetenv("SOURCE_DATE_EPOCH"); }

    FitDetailsWindow& OpenFile(const QString& path, int order, bool offset) {
        Start();
        dialogs_.openAnswers.push_back(path);
        Pick("Open1");
        OrderList()->setCurrentIndex(order - 1);
        OffsetBox()->setChecked(offset);
        ClickCalculate();
        Pick("FitDetails1");
        return *form_->findChild<FitDetailsWindow*>();
    }

    std::string Calc(const QString& path, int order, bool offset, const char* format) const {
        std::vector<std::string> argv = {VEMTRA_CALC, "--order", std::to_string(order), "--format",
                                         format};
        if (offset) argv.push_back("--me-offset");
        argv.insert(argv.end(), {"--", path.toStdString()});
        ProcessOptions options;
        options.setEnv = {{"SOURCE_DATE_EPOCH", "1765000000"}};
        const ProcessOutcome outcome = RunProcess(argv, options);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome.out;
    }

    QByteArray Export(const QString& name) {
        dialogs_.saveAnswers.push_back(Path(name));
        Button("exportButton")->click();
        EXPECT_TRUE(QFile::exists(Path(name))) << dialogs_.boxes.join('|').toStdString();
        return ReadBytes(Path(name));
    }
};

TEST_F(FitDetailsExports, TitleAndSuggestedNamesFollowTheInput) {
    const QString input = File("probe.CID", kProbe7);
    FitDetailsWindow& window = OpenFile(input, 2, false);
    EXPECT_EQ(window.windowTitle(), "Fit details \u2013 probe.CID");
    Button("savePlotsButton")->click();
    Button("exportButton")->click();
    ASSERT_EQ(dialogs_.saveDialogs.size(), 2u);
    EXPECT_EQ(dialogs_.saveDialogs[0].fileName, Path("probe-fit.png"));
    EXPECT_EQ(dialogs_.saveDialogs[1].fileName, Path("probe-fit.json"));
    // Typed text has no file to name.
    Pick("New1");
    Type(kProbe7);
    ClickCalculate();
    EXPECT_EQ(window.windowTitle(), "Fit details \u2013 text not saved");
}

TEST_F(FitDetailsExports, WriteWhatTheCommandLineWrites) {
    const struct {
        const char* fixture;
        int order;
        bool offset;
    } cases[] = {
        {"conformance/cases/c040.CID", 3, true},
        {"conformance/cases/c110.in", 3, true},
        {"conformance/cases/c070.CID", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString input = File(QFileInfo(c.fixture).fileName(), ReadBytes(Fixture(c.fixture)));
        OpenFile(input, c.order, c.offset);
        EXPECT_EQ(Export("fit.json").toStdString(), Calc(input, c.order, c.offset, "json"));
        EXPECT_EQ(Export("fit.csv").toStdString(), Calc(input, c.order, c.offset, "csv"));
        if (std::string(c.fixture).ends_with("c070.CID")) {
            // No points: no firmware header, in the window as on the command line.
            dialogs_.saveAnswers.push_back(Path("none.h"));
            Button("exportButton")->click();
            EXPECT_FALSE(QFile::exists(Path("none.h")));
            EXPECT_TRUE(
                dialogs_.boxes.join('|').contains("No C header: the input has no data points"))
                << dialogs_.boxes.join('|').toStdString();
            continue;
        }
        EXPECT_EQ(Export("fit.h").toStdString(), Calc(input, c.order, c.offset, "c"));
    }
    // Three points asked at order 5: the run lowers the order, the JSON still says what was
    // asked.
    const QString few = File("few.CID", "1 2\n2 3\n4 7\n");
    OpenFile(few, 5, false);
    EXPECT_EQ(Export("few.json").toStdString(), Calc(few, 5, false, "json"));
}

TEST_F(FitDetailsExports, PicturesNameTheInputOrderAndDate) {
    const QString input = File("probe.CID", kProbe7);
    OpenFile(input, 2, false);
    EXPECT_TRUE(QSvgRenderer(Export("fit.svg")).isValid());
    EXPECT_EQ(QImage::fromData(Export("fit.png")).size(), QSize(960, 1080));
    Export("fit.pdf");
    QProcess text;
    text.start("pdftotext", {Path("fit.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    // SOURCE_DATE_EPOCH 1765000000 is 2025-12-06 in UTC.
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput())
                    .contains("probe.CID \u2013 order 2 \u2013 2025-12-06"));
    dialogs_.saveAnswers.push_back(Path("fit.txt"));
    Button("exportButton")->click();
    EXPECT_FALSE(QFile::exists(Path("fit.txt")));
    EXPECT_TRUE(dialogs_.boxes.last().startsWith("Error: Cannot export as fit.txt"));
}

// Raw readings far from 0 keep their axis near the data; every label stays short (an SI-style
// exponent where plain digits would be long), the ticks lie inside the range, and zero is "0".
TEST(FitAxis, TicksHugTheDataWithShortLabels) {
    const struct {
        double low, high;
        QStringList labels;
    } cases[] = {
        {10000, 58000, {"10000", "20000", "30000", "40000", "50000"}},
        {0, 2.5e6, {"0", "0.5e6", "1.0e6", "1.5e6", "2.0e6", "2.5e6"}},
        {-0.0021,
         0.0017,
         {"-2.0e-3", "-1.5e-3", "-1.0e-3", "-0.5e-3", "0", "0.5e-3", "1.0e-3", "1.5e-3"}},
        {0, 2.5e-7, {"0", "50e-9", "100e-9", "150e-9", "200e-9", "250e-9"}},
        {1, 7, {"1", "2", "3", "4", "5", "6", "7"}},
        {-1e-19, 1e-19, {"-100e-21", "-50e-21", "0", "50e-21", "100e-21"}},
        {32770, 32779, {"32770", "32772", "32774", "32776", "32778"}},
        {-40.5, 104.9, {"-40", "-20", "0", "20", "40", "60", "80", "100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.low);
        const AxisTicks ticks = AxisTicksOf(c.low, c.high);
        EXPECT_LT(ticks.first, c.low);
        EXPECT_GT(ticks.last, c.high);
        EXPECT_GT(ticks.first, c.low - 0.05 * (c.high - c.low));
        EXPECT_LT(ticks.last, c.high + 0.05 * (c.high - c.low));
        EXPECT_EQ(QStringList(ticks.labels.begin(), ticks.labels.end()), c.labels);
        for (const double value : ticks.values) {
            EXPECT_GE(value, ticks.first);
            EXPECT_LE(value, ticks.last);
        }
    }
}

}  // namespace
}  // namespace vemtra::testing
