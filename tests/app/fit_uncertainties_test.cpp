// SPDX-License-Identifier: GPL-3.0-or-later
// The "Uncertainties" part of the Fit details window offscreen: the fit with known u(y), its
// refusals in the window's words, the bands and error bars on both charts and in the exports,
// and the units of the document's comment lines on the axes and in the results.
// Expected numbers are ISO/TS 28037's published straight line (x = 1..6, u(y) = 0.5:
// a = 28/15, b = 123/70, Var(a) = 13/60, Var(b) = 1/70, chi^2 = 874/525) and its inverse
// prediction (Y = 10.5, u(Y) = 0.5: x = 1813/369, u(x) = 0.3220).
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QXYSeries>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "app/fit_details/fit_charts.h"
#include "app/fit_details/fit_details_tabs.h"
#include "app/fit_details/fit_details_window.h"
#include "form_fixture.h"

namespace vemtra::testing {
namespace {

const char* const kIsoLine = "1 3.3\n2 5.6\n3 7.1\n4 9.3\n5 10.7\n6 12.1\n";

class FitUncertainties : public FormTest {
  protected:
    template <typename T = QWidget>
    T* Part(const char* name) const {
        auto* window = form_->findChild<FitDetailsWindow*>();
        T* part = window ? window->findChild<T*>(name) : nullptr;
        if (part == nullptr) ADD_FAILURE() << "no " << name;
        return part;
    }
    QString Text(const char* label) const { return Part<QLabel>(label)->text(); }
    QString Cell(const char* table, int row, int column) const {
        const QTableWidgetItem* item = Part<QTableWidget>(table)->item(row, column);
        return item ? item->text() : QString();
    }
    QChart* Chart(const char* name) const { return Part<QChartView>(name)->chart(); }

    FitDetailsWindow& OpenText(const QString& text, int orderIndex) {
        Start();
        Type(text);
        OrderList()->setCurrentIndex(orderIndex);
        ClickCalculate();
        Pick("FitDetails1");
        return *form_->findChild<FitDetailsWindow*>();
    }

    // Fills the part as a user would and applies it.
    void Apply(int kind, const QString& ref, const QString& file = {}, const QString& raw = {},
               const QString& reading = {}) {
        Part<QComboBox>("referenceKind")->setCurrentIndex(kind);
        Part<QLineEdit>("uRefField")->setText(ref);
        Part<QLineEdit>("uFileField")->setText(file);
        Part<QLineEdit>("uRawField")->setText(raw);
        Part<QLineEdit>("uReadingField")->setText(reading);
        Part<QPushButton>("applyUncertaintiesButton")->click();
    }

    // The series of chart with this object name, and the error bars' item.
    static QList<QAbstractSeries*> Series(QChart* chart, const char* objectName) {
        QList<QAbstractSeries*> found;
        for (QAbstractSeries* series : chart->series())
            if (series->objectName() == objectName) found << series;
        return found;
    }
    static const QGraphicsObject* Item(QChart* chart, const char* objectName) {
        for (QGraphicsItem* item : chart->childItems()) {
            const QGraphicsObject* object = item->toGraphicsObject();
            if (object && object->objectName() == objectName) return object;
        }
        return nullptr;
    }
    static const QGraphicsObject* ErrorBars(QChart* chart) { return Item(chart, kErrorBarsName); }
    static QString AxisTitle(QChart* chart, Qt::Orientation orientation) {
        return chart->axes(orientation).value(0)->titleText();
    }
};

double Number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

TEST_F(FitUncertainties, ConstantUOfTheIsoLine) {
    FitDetailsWindow& window = OpenText(kIsoLine, 0);
    EXPECT_TRUE(Part<QWidget>("knownFit")->isHidden());
    EXPECT_TRUE(Text("uncertaintyMessage").startsWith("No known uncertainties applied"));
    Apply(1, "0.5");
    ASSERT_TRUE(window.knownFit()) << Text("uncertaintyMessage").toStdString();
    EXPECT_FALSE(Part<QWidget>("knownFit")->isHidden());

    // a = 28/15 and b = 123/70 to the 80-bit data (the decimals' binary values move a by some
    // 1e-19: "1.866666666666666666"); u from Var(a) = 13/60, Var(b) = 1/70.
    const long double a = std::strtold(Cell("knownCoefficientTable", 0, 1).toLatin1(), nullptr);
    EXPECT_NEAR(a, 28.0L / 15, 2e-18L);
    EXPECT_EQ(Cell("knownCoefficientTable", 0, 1).size(), 20);  // all 19 digits
    EXPECT_EQ(Cell("knownCoefficientTable", 1, 1), "1.757142857142857143");
    EXPECT_NEAR(Number(Cell("knownCoefficientTable", 0, 2)), std::sqrt(13.0 / 60), 1e-6);
    EXPECT_NEAR(Number(Cell("knownCoefficientTable", 1, 2)), std::sqrt(1.0 / 70), 1e-6);
    std::map<QString, QString> statistics;
    for (int r = 0; r < Part<QTableWidget>("knownStatisticsTable")->rowCount(); ++r)
        statistics[Cell("knownStatisticsTable", r, 0)] = Cell("knownStatisticsTable", r, 1);
    EXPECT_EQ(statistics["method"], "weighted least squares (wls)");
    EXPECT_EQ(statistics["\u03bd"], "4");
    EXPECT_NEAR(Number(statistics["\u03c7\u00b2"]), 874.0 / 525, 1e-5);
    EXPECT_TRUE(Text("knownMessage").startsWith("Consistent: p = 0.797"))
        << Text("knownMessage").toStdString();
    EXPECT_TRUE(Text("uncertaintyMessage").contains("wls"))
        << Text("uncertaintyMessage").toStdString();
    EXPECT_TRUE(Text("uncertaintyMessage").endsWith(": consistent."));
    // The order comparison is the chi^2 difference test now.
    EXPECT_EQ(Part<QTableWidget>("orderTable")->horizontalHeaderItem(2)->text(), "\u03c7\u00b2");

    // At the mean x = 3.5 the value is a + 3.5 b = 8.0167 and the curve term sqrt(1/24) =
    // 0.204; with u(x0) = 0.1 the reading term is b 0.1 = 0.176: U = 2 sqrt(1/24 + 0.0309).
    Part<QLineEdit>("evaluateField")->setText("3.5");
    EXPECT_TRUE(
        Text("evaluateResult")
            .startsWith("Reading 3.5: 8.02 +/- 0.41 (U, k = 2, about 95 % at nu_eff = infinite;"))
        << Text("evaluateResult").toStdString();
    Apply(1, "0.5", {}, {}, "0.1");
    EXPECT_TRUE(Text("evaluateResult").startsWith("Reading 3.5: 8.02 +/- 0.54 (U, k = 2"))
        << Text("evaluateResult").toStdString();
    // The reading term b u(x0) = 0.1757, to two digits as vemtra-calc --evaluate writes it.
    EXPECT_TRUE(Text("evaluateResult").contains("u(reading) = 0.18, u(common) = 0"))
        << Text("evaluateResult").toStdString();

    // Inverse: Y = 10.5 with u(Y) = 0.5 gives x = 4.913, u(x) = 0.322.
    Apply(1, "0.5", {}, {}, "0.5");
    Part<QLineEdit>("inverseField")->setText("10.5");
    EXPECT_TRUE(
        Text("inverseResult").startsWith("Reference 10.5: raw reading 4.91 +/- 0.64 (U, k = 2"))
        << Text("inverseResult").toStdString();
    Part<QLineEdit>("inverseField")->setText("99");
    EXPECT_TRUE(Text("inverseResult").startsWith("Cannot invert: "))
        << Text("inverseResult").toStdString();

    // Both charts: the bands with their k rule in the legend, error bars on all six points.
    for (const char* view : {"curveView", "residualView"}) {
        SCOPED_TRACE(view);
        QChart* chart = Chart(view);
        const QList<QAbstractSeries*> confidence = Series(chart, kConfidenceName);
        ASSERT_EQ(confidence.size(), 1);
        EXPECT_EQ(confidence[0]->name(), "Confidence (k = 2)");
        EXPECT_EQ(qobject_cast<QAreaSeries*>(confidence[0])->upperSeries()->count(), kCurveSamples);
        const QList<QAbstractSeries*> prediction = Series(chart, kPredictionName);
        ASSERT_EQ(prediction.size(), 1);
        EXPECT_EQ(prediction[0]->name(), "Prediction (k = 2)");
        EXPECT_NE(ErrorBars(chart), nullptr);
        EXPECT_EQ(Series(chart, kErrorBarsName).value(0)->name(), kErrorBarSeries);
    }
    EXPECT_EQ(window.plotData().uRef, std::vector<double>(6, 0.5));
    // The outliers follow the weighted fit's rule, stated under the list.
    EXPECT_TRUE(Text("outlierRule").contains("(Bonferroni)")) << Text("outlierRule").toStdString();

    // None again: the fit from the scatter, no error bars.
    Apply(0, "");
    EXPECT_FALSE(window.knownFit());
    EXPECT_EQ(ErrorBars(Chart("curveView")), nullptr);
    EXPECT_EQ(Part<QTableWidget>("orderTable")->horizontalHeaderItem(2)->text(), "s");
    EXPECT_EQ(Text("outliersLabel"), kOutliersLabel);
}

TEST_F(FitUncertainties, RefusalsAreSaidInTheWindow) {
    FitDetailsWindow& window = OpenText(kIsoLine, 0);
    const QString five = File("five.U", "; u(y) of the probe\n0.5\n0.5\n\n0.5\n0.5\n0.5\n");
    const QString bad = File("bad.U", "0.5\n0.5 x\n");
    struct Case {
        int kind;
        QString ref, file, raw, reading;
        const char* said;
    };
    const Case cases[] = {
        {1, "abc", {}, {}, {}, "Not applied: U: not a number: <abc>."},
        {1, "-0.5", {}, {}, {}, "Not applied: U must not be negative."},
        {1, "", {}, {}, {}, "Not applied: give U, R or both for u(y) of the reference values."},
        {1, "0.5", {}, {}, "1e99999", "Not applied: u of the reading: out of range: <1e99999>."},
        {0, "", {}, "0.1", {}, "Not applied: u(x) of the raw readings needs u(y)"},
        {2, "", five, {}, {}, "Not applied: the uncertainties give 5 values for 6 data points"},
        {2, "", bad, {}, {}, "Not applied: bad.U, line 2: "},
        {2, "", Path("missing.U"), {}, {}, "Not applied: cannot read missing.U: "},
        {2, "", {}, {}, {}, "Not applied: choose the file of u(y) values."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Apply(c.kind, c.ref, c.file, c.raw, c.reading);
        EXPECT_TRUE(Text("uncertaintyMessage").startsWith(c.said))
            << Text("uncertaintyMessage").toStdString();
        EXPECT_FALSE(window.knownFit());
        EXPECT_EQ(ErrorBars(Chart("curveView")), nullptr);
        EXPECT_TRUE(dialogs_.boxes.isEmpty()) << dialogs_.boxes.join('|').toStdString();
    }
    // A file of six lines chosen through the dialog fits as the constant does.
    dialogs_.openAnswers.push_back(File("six.U", "0.5\n0.5\n0.5\n0.5 0\n0.5\n0.5\n"));
    Part<QComboBox>("referenceKind")->setCurrentIndex(2);
    Part<QLineEdit>("uFileField")->clear();
    Part<QLineEdit>("uRawField")->clear();
    Part<QLineEdit>("uReadingField")->clear();
    Part<QPushButton>("uFileButton")->click();
    EXPECT_EQ(Part<QComboBox>("referenceKind")->currentIndex(), 2);
    EXPECT_EQ(Part<QLineEdit>("uFileField")->text(), Path("six.U"));
    Part<QPushButton>("applyUncertaintiesButton")->click();
    ASSERT_TRUE(window.knownFit()) << Text("uncertaintyMessage").toStdString();
    EXPECT_EQ(window.knownFit()->method, "gdr");  // a u_raw of 0 on line 4 asks for it
}

// The units of a Latin-1 document's comment lines (0xB0 is the degree sign) on the axes and in
// the results, with the bands of the unweighted fit; a document without them has plain titles.
TEST_F(FitUncertainties, UnitsOfTheDocumentAndBandsOfTheUnweightedFit) {
    Start();
    dialogs_.openAnswers.push_back(File("probe.CID",
                                        "; Reference unit : \xB0"
                                        "C\r\n; raw UNIT: mV\r\n1 3.3\r\n2 5.6\r\n3 7.1\r\n"
                                        "4 9.3\r\n5 10.7\r\n6 12.1\r\n"));
    Pick("Open1");
    OrderList()->setCurrentIndex(0);
    ClickCalculate();
    Pick("FitDetails1");
    FitDetailsWindow& window = *form_->findChild<FitDetailsWindow*>();
    QChart* curve = Chart("curveView");
    QChart* residuals = Chart("residualView");
    EXPECT_EQ(AxisTitle(curve, Qt::Vertical), "Reference value (\u00b0C)");
    EXPECT_EQ(AxisTitle(curve, Qt::Horizontal), "Raw reading (mV)");
    EXPECT_EQ(AxisTitle(residuals, Qt::Vertical), "Difference (calc. \u2212 ref., \u00b0C)");
    EXPECT_EQ(AxisTitle(residuals, Qt::Horizontal), "Raw reading (mV)");

    Part<QLineEdit>("evaluateField")->setText("3.5");
    EXPECT_TRUE(Text("evaluateResult")
                    .contains(QRegularExpression("^8\\.0\\d* \u00b1 [0-9.]+ \u00b0C  \\(U")))
        << Text("evaluateResult").toStdString();
    Part<QLineEdit>("inverseField")->setText("10.5");
    EXPECT_TRUE(Text("inverseResult")
                    .contains(QRegularExpression(
                        "^Reference 10.5 \u00b0C: raw reading 4\\.9\\d* \\+/- [0-9.]+ mV \\(U")))
        << Text("inverseResult").toStdString();

    // The unweighted fit's bands: the confidence band inside the prediction band, around the
    // curve, and no error bars without u(y).
    ASSERT_EQ(window.plotData().bands.size(), static_cast<std::size_t>(kCurveSamples));
    for (const PlotBand& b : window.plotData().bands) {
        EXPECT_GT(b.confidence, 0);
        EXPECT_GT(b.prediction, b.confidence);
    }
    EXPECT_EQ(Series(curve, kConfidenceName).size(), 1);
    EXPECT_EQ(Series(residuals, kPredictionName).size(), 1);
    EXPECT_EQ(ErrorBars(curve), nullptr);
    EXPECT_TRUE(Series(curve, kErrorBarsName).isEmpty());
    EXPECT_NE(Item(residuals, kZeroLineName), nullptr);

    // k from Student's t: the curve and scatter terms share nu = 4, so k = t(0.975, 4) = 2.776.
    Part<QCheckBox>("studentTBox")->setChecked(true);
    Part<QPushButton>("applyUncertaintiesButton")->click();
    EXPECT_TRUE(Text("evaluateResult").contains("(U, k = 2.776, about 95 % at nu_eff = 4;"))
        << Text("evaluateResult").toStdString();
    EXPECT_TRUE(Text("inverseResult").contains("k = 2.776")) << Text("inverseResult").toStdString();
    EXPECT_EQ(Series(Chart("curveView"), kConfidenceName).value(0)->name(), "Confidence (k = t95)");
    Part<QCheckBox>("studentTBox")->setChecked(false);

    // Typed text without the lines: no unit, no suffix.
    Child<QPlainTextEdit>("rawdataMemo")->setPlainText(kIsoLine);
    ClickCalculate();
    EXPECT_EQ(AxisTitle(Chart("curveView"), Qt::Vertical), "Reference value");
    EXPECT_TRUE(Text("inverseResult")
                    .contains(QRegularExpression(
                        "^Reference 10.5: raw reading 4\\.9\\d* \\+/- [0-9.]+ \\(U")))
        << Text("inverseResult").toStdString();
}

// The exports draw the same charts: the legend's bands and error bars, whole in both legends
// (not cut short for room), and the unit are in the SVG, the bars drawn in their grey; the
// printout carries the known fit's numbers.
TEST_F(FitUncertainties, ExportsCarryBandsAndErrorBars) {
    OpenText(QString("; reference unit : K\n") + kIsoLine, 0);
    Apply(1, "0.5");
    const QString name = Path("plots.svg");
    dialogs_.saveAnswers.push_back(name);
    Part<QPushButton>("savePlotsButton")->click();
    const QString svg = QString::fromUtf8(ReadBytes(name));
    const std::pair<QString, int> expected[] = {
        {"Confidence (k = 2)", 2},        {"Prediction (k = 2)", 2},  {kErrorBarSeries, 2},
        {"known uncertainties (wls)", 2}, {"Reference value (K)", 1}, {"ref., K)", 1}};
    for (const auto& [text, count] : expected)
        EXPECT_EQ(svg.count(text.toHtmlEscaped()), count) << text.toStdString();
    EXPECT_TRUE(svg.contains("stroke=\"#555555\""));

    // The printout names the known fit before the evidence.
    dialogs_.pdfPath = Path("details.pdf");
    Part<QPushButton>("printButton")->click();
    QProcess text;
    text.start("pdftotext", {"-layout", Path("details.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // The words of vemtra-calc --evidence with --u-ref.
    EXPECT_TRUE(words.contains("Calibration with known uncertainties: weighted least squares"))
        << words.toStdString();
    EXPECT_TRUE(words.contains(
        QRegularExpression("A\\[1\\]\\s+1\\.75714285714285714296e\\+00\\s+1\\.195229e-01")))
        << words.toStdString();
    EXPECT_LT(words.indexOf("Calibration with known uncertainties"), words.indexOf("Fit evidence"));
}

}  // namespace
}  // namespace vemtra::testing
