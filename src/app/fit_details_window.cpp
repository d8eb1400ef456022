// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details_window.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <new>

#include "app/dialogs.h"
#include "app/fit_charts.h"
#include "app/fit_export.h"
#include "app/guarded_command.h"
#include "core/evidence_text.h"
#include "core/number_format.h"
#include "core/platform_error.h"
#include "core/typed_reading.h"

namespace vemtra {
namespace {

constexpr const char* kNoReport =
    "No report to show: nothing has been calculated yet, or the last run ended without a "
    "report (see the main window).";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QTableWidget* NewTable(const QStringList& headers, const QString& tip) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setToolTip(tip);
    return table;
}

void Fill(QTableWidget& table, const std::vector<std::vector<std::string>>& rows) {
    table.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()) && c < table.columnCount(); ++c)
            table.setItem(r, c, new QTableWidgetItem(Q(rows[r][c])));
    }
    table.resizeColumnsToContents();
}

QChartView* NewChartView(const QString& name) {
    auto* view = new QChartView;
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(name);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

// Puts chart into view and frees the one it replaces.
void Replace(QChartView& view, std::unique_ptr<QChart> chart) {
    QChart* old = view.chart();
    view.setChart(chart.release());
    delete old;
}

}  // namespace

QString EvaluationText(const std::optional<FitEvidence>& evidence, const QString& typed) {
    // Read as the command line reads its readings; a character 8 bits cannot hold is no digit.
    const TypedReading reading = ReadTypedReading(typed.toLatin1().toStdString());
    if (reading.kind == TypedReading::Empty)
        return "Cannot evaluate: " + Q(reading.refusal) +
               ". Type a raw reading to see its value with its expanded uncertainty.";
    if (!evidence) return QStringLiteral("No evidence to evaluate with.");
    if (reading.kind != TypedReading::Value)
        return "Cannot evaluate: " + Q(reading.refusal) + ". Type a raw reading such as 1234.5.";
    const EvaluationResult result = Evaluate(*evidence, reading.value, false);
    if (!result.prediction) return "Cannot evaluate: " + Q(result.refusal) + '.';
    const Prediction& p = *result.prediction;
    return Q(SignificantText(p.value, 12) + " \u00b1 " + SignificantText(p.expanded, 4) +
             "  (U, k = " + SignificantText(p.k, 4) + "; u of the curve " +
             SignificantText(p.curveUncertainty, 4) + ")");
}

FitDetailsWindow::FitDetailsWindow(FitSource& source, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source), dialogs_(dialogs) {
    setObjectName("FitDetails");
    setWindowTitle("Fit details");
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildControls();
    // Fits a 1024 x 768 screen with room for the frame and a panel.
    setMinimumSize(640, 480);
    QSize size(900, 660);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        size = size.boundedTo(free.size() - QSize(40, 60));
        move(free.left() + (free.width() - size.width()) / 2,
             free.top() + (free.height() - size.height()) / 2);
    }
    resize(size.expandedTo(minimumSize()));
}

void FitDetailsWindow::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    status = new QLabel;
    status->setWordWrap(true);
    status->setObjectName("status");
    layout->addWidget(status);

    tabs = new QTabWidget;
    tabs->setObjectName("tabs");
    layout->addWidget(tabs, 1);

    curveView = NewChartView("Calibration curve chart");
    curveView->setToolTip("The points and the fitted polynomial; point at a point to see its row");
    tabs->addTab(curveView, "&Curve");

    auto* residualPage = new QSplitter(Qt::Horizontal);
    residualView = NewChartView("Residual chart");
    residualView->setToolTip(
        "Differences against the raw reading with the \u00b12s band; point at or click a point "
        "to see its row");
    auto* side = new QWidget;
    side->setMinimumWidth(230);
    auto* sideLayout = new QVBoxLayout(side);
    auto* outlierLabel = new QLabel("Suspected ou&tliers (|standardized residual| > 3):");
    outlierLabel->setWordWrap(true);
    outlierList = new QListWidget;
    outlierList->setObjectName("outlierList");
    outlierList->setToolTip("Select a line to see its row");
    outlierLabel->setBuddy(outlierList);
    pointInfo = new QLabel("Point at a point of the chart to see its row.");
    pointInfo->setObjectName("pointInfo");
    pointInfo->setWordWrap(true);
    pointInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sideLayout->addWidget(outlierLabel);
    sideLayout->addWidget(outlierList, 1);
    sideLayout->addWidget(pointInfo);
    residualPage->addWidget(residualView);
    residualPage->addWidget(side);
    residualPage->setStretchFactor(0, 3);
    residualPage->setStretchFactor(1, 1);
    tabs->addTab(residualPage, "&Residuals");
    connect(outlierList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ShowPoint(outlierList->item(row)->data(Qt::UserRole).toInt());
    });

    auto* evidencePage = new QWidget;
    auto* evidenceLayout = new QVBoxLayout(evidencePage);
    digitsWarning = new QLabel;
    digitsWarning->setObjectName("digitsWarning");
    digitsWarning->setWordWrap(true);
    digitsWarning->setStyleSheet("color: #b00000; font-weight: bold");
    coefficientTable = NewTable(
        {"Coefficient", "Report value", "Exact value", "Standard uncertainty", "Trust digits"},
        "The report's coefficients against the exact least-squares "
        "values, with their standard uncertainties");
    coefficientTable->setObjectName("coefficientTable");
    statistics = new QLabel;
    statistics->setObjectName("statistics");
    statistics->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* coefficientsLabel = new QLabel("Coe&fficients:");
    coefficientsLabel->setBuddy(coefficientTable);
    evidenceLayout->addWidget(digitsWarning);
    evidenceLayout->addWidget(coefficientsLabel);
    evidenceLayout->addWidget(coefficientTable, 1);
    evidenceLayout->addWidget(statistics);
    tabs->addTab(evidencePage, "&Evidence");

    auto* ordersPage = new QWidget;
    auto* ordersLayout = new QVBoxLayout(ordersPage);
    orderTable =
        NewTable({"Order", "\u03bd", "s", "Adjusted R\u00b2", "Largest |difference|", "F", "p"},
                 "Orders 1 to 5; the recommended one is the lowest from which a further "
                 "term is no longer significant at 5 %");
    orderTable->setObjectName("orderTable");
    useOrderButton = new QPushButton("&Use this order");
    useOrderButton->setObjectName("useOrderButton");
    useOrderButton->setToolTip(
        "Select the highlighted order in the main window's order list and calculate");
    auto* ordersRow = new QHBoxLayout;
    ordersRow->addWidget(new QLabel("The recommended order is highlighted."), 1);
    ordersRow->addWidget(useOrderButton);
    auto* ordersLabel = new QLabel("Or&ders 1 to 5 (choose one with the arrow keys):");
    ordersLabel->setBuddy(orderTable);
    ordersLayout->addWidget(ordersLabel);
    ordersLayout->addWidget(orderTable, 1);
    ordersLayout->addLayout(ordersRow);
    tabs->addTab(ordersPage, "&Orders");
    connect(useOrderButton, &QPushButton::clicked, this, &FitDetailsWindow::UseSelectedOrder);
    connect(orderTable, &QTableWidget::itemSelectionChanged, this,
            [this] { useOrderButton->setEnabled(!orderTable->selectedItems().isEmpty()); });

    auto* evaluateRow = new QHBoxLayout;
    auto* evaluateLabel = new QLabel("E&valuate raw reading:");
    evaluateField = new QLineEdit;
    evaluateField->setObjectName("evaluateField");
    evaluateField->setToolTip(
        "A raw reading inside the calibrated range; shows value \u00b1 U "
        "(k = 2) as you type");
    evaluateField->setMaximumWidth(180);
    evaluateLabel->setBuddy(evaluateField);
    evaluateResult = new QLabel;
    evaluateResult->setObjectName("evaluateResult");
    evaluateResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    evaluateResult->setWordWrap(true);
    evaluateRow->addWidget(evaluateLabel);
    evaluateRow->addWidget(evaluateField);
    evaluateRow->addWidget(evaluateResult, 1);
    layout->addLayout(evaluateRow);
    connect(evaluateField, &QLineEdit::textChanged, this, [this] { ShowEvaluation(); });

    auto* buttons = new QHBoxLayout;
    savePlotsButton = new QPushButton("&Save plots\u2026");
    savePlotsButton->setToolTip("Save the curve and the residuals to a PNG, SVG or PDF file");
    printButton = new QPushButton("&Print details");
    printButton->setToolTip("Print the curve, the residuals and the evidence");
    closeButton = new QPushButton("Close");
    closeButton->setToolTip("Close this window (Esc)");
    buttons->addStretch(1);
    buttons->addWidget(savePlotsButton);
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(savePlotsButton, &QPushButton::clicked, this, &FitDetailsWindow::SavePlots);
    connect(printButton, &QPushButton::clicked, this, &FitDetailsWindow::PrintDetails);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    setTabOrder(tabs, outlierList);
    setTabOrder(outlierList, coefficientTable);
    setTabOrder(coefficientTable, orderTable);
    setTabOrder(orderTable, useOrderButton);
    setTabOrder(useOrderButton, evaluateField);
    setTabOrder(evaluateField, savePlotsButton);
    setTabOrder(savePlotsButton, printButton);
    setTabOrder(printButton, closeButton);
}

void FitDetailsWindow::Present() {
    show();
    raise();
    activateWindow();
}

void FitDetailsWindow::showEvent(QShowEvent* event) {
    if (stale_) Refresh();
    QWidget::showEvent(event);
}

void FitDetailsWindow::Refresh() {
    // A hidden window costs nothing per run.
    stale_ = !isVisible();
    if (stale_) return;
    run_ = source_.lastRun();
    evidence_.reset();
    evidenceError_.clear();
    data_ = {};
    if (run_) {
        try {
            evidence_ = ComputeEvidence(*run_);
        } catch (const PlatformError& error) {
            evidenceError_ = QFile::decodeName(error.what());
        } catch (const std::bad_alloc&) {
            evidenceError_ = kOutOfMemory;
        }
        data_ = MakePlotData(*run_, evidence_ ? &*evidence_ : nullptr);
    }
    status->setText(run_ ? QString() : QString(kNoReport));
    status->setVisible(!run_);
    for (QWidget* w : {static_cast<QWidget*>(tabs), static_cast<QWidget*>(evaluateField),
                       static_cast<QWidget*>(savePlotsButton), static_cast<QWidget*>(printButton)})
        w->setEnabled(run_.has_value());
    ShowCharts();
    ShowEvidence();
    ShowOrders();
    ShowEvaluation();
}

void FitDetailsWindow::ShowCharts() {
    outlierList->clear();
    pointInfo->setText("Point at a point of the chart to see its row.");
    if (!run_) {
        Replace(*curveView, std::make_unique<QChart>());
        Replace(*residualView, std::make_unique<QChart>());
        return;
    }
    auto curve = MakeCurveChart(data_);
    auto residuals = MakeResidualChart(data_);
    // Pointing or clicking shows the nearest point's row; the lines and the band have none.
    const auto follow = [this](QChart& chart, bool residual) {
        for (QAbstractSeries* series : chart.series()) {
            auto* xy = qobject_cast<QXYSeries*>(series);
            const QString name = series->name();
            if (!xy ||
                (name != kPointsSeries && name != kDifferencesSeries && name != kOutliersSeries))
                continue;
            connect(xy, &QXYSeries::hovered, this, [this, residual](const QPointF& p, bool on) {
                if (on) ShowPoint(PointAt(p, residual));
            });
            connect(xy, &QXYSeries::clicked, this,
                    [this, residual](const QPointF& p) { ShowPoint(PointAt(p, residual)); });
        }
    };
    follow(*curve, false);
    follow(*residuals, true);
    Replace(*curveView, std::move(curve));
    Replace(*residualView, std::move(residuals));
    for (int i = 0; i < static_cast<int>(data_.points.size()); ++i) {
        const PlotPoint& p = data_.points[static_cast<std::size_t>(i)];
        if (!p.outlier) continue;
        auto* item = new QListWidgetItem(
            QStringLiteral("line #%1: difference %2").arg(p.line).arg(NumberText(p.difference)));
        item->setData(Qt::UserRole, i);
        outlierList->addItem(item);
    }
    if (outlierList->count() == 0)
        outlierList->addItem(evidence_ ? "none" : "not known: no evidence");
}

int FitDetailsWindow::PointAt(const QPointF& value, bool residual) const {
    // Nearest on the chart: each axis measured in its own span.
    QChartView* view = residual ? residualView : curveView;
    const QPointF mouse = view->chart()->mapToPosition(value);
    int nearest = -1;
    double best = 0;
    for (int i = 0; i < static_cast<int>(data_.points.size()); ++i) {
        const PlotPoint& p = data_.points[static_cast<std::size_t>(i)];
        const QPointF at =
            view->chart()->mapToPosition({p.raw, residual ? p.difference : p.reference});
        const double distance = QLineF(at, mouse).length();
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

void FitDetailsWindow::ShowPoint(int index) {
    if (index < 0 || index >= static_cast<int>(data_.points.size())) return;
    const PlotPoint& p = data_.points[static_cast<std::size_t>(index)];
    pointInfo->setText(
        QStringLiteral("line #%1\nraw %2\nreference %3\ncalculated %4\ndifference %5")
            .arg(p.line)
            .arg(NumberText(p.raw, 10), NumberText(p.reference, 10), NumberText(p.calculated, 10),
                 NumberText(p.difference, 6)));
}

void FitDetailsWindow::ShowEvidence() {
    coefficientTable->setRowCount(0);
    digitsWarning->clear();
    statistics->clear();
    if (!run_) return;
    if (!evidence_) {
        digitsWarning->setText("The evidence could not be computed: " + evidenceError_);
        return;
    }
    if (evidence_->singular) {
        digitsWarning->setText(Q(SingularSentence()));
        return;
    }
    Fill(*coefficientTable, CoefficientRows(*evidence_));
    digitsWarning->setText(Q(DigitsWarning(*evidence_)));
    QStringList lines;
    for (const std::string& line : StatisticsLines(*evidence_)) lines << Q(line);
    if (!evidence_->statistics.s)
        lines << "\u03bd = 0: the fit is exact, so the uncertainties are not defined.";
    statistics->setText(lines.join('\n'));
}

void FitDetailsWindow::ShowOrders() {
    orderTable->setRowCount(0);
    useOrderButton->setEnabled(false);
    if (!evidence_) return;
    Fill(*orderTable, OrderRows(*evidence_));
    const auto& rows = evidence_->orders.rows;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        if (rows[static_cast<std::size_t>(r)].order != evidence_->orders.recommended) continue;
        for (int c = 0; c < orderTable->columnCount(); ++c) {
            QTableWidgetItem* item = orderTable->item(r, c);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            item->setBackground(QColor(0xff, 0xf2, 0xa8));
        }
        orderTable->item(r, 0)->setText(orderTable->item(r, 0)->text() + " (recommended)");
        orderTable->selectRow(r);
    }
    orderTable->resizeColumnsToContents();
}

void FitDetailsWindow::ShowEvaluation() {
    evaluateResult->setText(EvaluationText(evidence_, evaluateField->text()));
}

void FitDetailsWindow::UseSelectedOrder() {
    const QList<QTableWidgetItem*> selected = orderTable->selectedItems();
    if (selected.isEmpty() || !evidence_) return;
    const int row = selected.constFirst()->row();
    const int order = evidence_->orders.rows.at(static_cast<std::size_t>(row)).order;
    source_.selectOrderAndCalculate(order);
}

void FitDetailsWindow::SavePlots() {
    Guarded([this] {
        FileDialogSettings settings;
        settings.filter = "PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)";
        settings.defaultSuffix = "png";
        settings.fileName = lastPlotName_;
        settings.overwritePrompt = true;
        const std::optional<QString> chosen = dialogs_.SaveFile(settings);
        if (!chosen) return;
        lastPlotName_ = *chosen;
        ExportPlots(data_, *chosen);
    });
}

void FitDetailsWindow::PrintDetails() {
    Guarded([this] {
        std::vector<std::string> lines;
        if (evidence_) lines = EvidenceAndOrderLines(*evidence_);
        vemtra::PrintDetails(data_, lines, dialogs_);
    });
}

bool FitDetailsWindow::Guarded(const std::function<void()>& command) {
    return RunGuarded(dialogs_, command);
}

}  // namespace vemtra
