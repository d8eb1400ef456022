// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_details_window.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <new>

#include "app/dialogs.h"
#include "app/fit_details/fit_charts.h"
#include "app/fit_details/fit_details_text.h"
#include "app/fit_details/fit_export.h"
#include "app/fit_details/fit_formats.h"
#include "app/guarded_command.h"
#include "core/evidence_text.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr const char* kNoReport =
    "No report to show: nothing has been calculated yet, or the last run ended without a "
    "report (see the main window).";
constexpr const char* kPointHint = "Point at a point of the chart to see its row.";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Puts chart into view and frees the one it replaces.
void Replace(QChartView& view, std::unique_ptr<QChart> chart) {
    QChart* old = view.chart();
    view.setChart(chart.release());
    delete old;
}

void MarkRow(QTableWidget& table, int row, bool bold, const QColor& background) {
    for (int c = 0; c < table.columnCount(); ++c) {
        QTableWidgetItem* item = table.item(row, c);
        if (item == nullptr) continue;
        QFont font = item->font();
        font.setBold(bold);
        item->setFont(font);
        if (background.isValid()) item->setBackground(background);
    }
}

}  // namespace

FitDetailsWindow::FitDetailsWindow(FitSource& source, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source), dialogs_(dialogs) {
    setObjectName("FitDetails");
    setWindowTitle(DetailsTitle({}));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel;
    status_->setObjectName("status");
    status_->setWordWrap(true);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("tabs");
    curveView_ = BuildCurveTab();
    residuals_ = BuildResidualsTab();
    evidenceTab_ = BuildEvidenceTab();
    orders_ = BuildOrdersTab();
    evaluate_ = BuildEvaluateRow();
    buttons_ = BuildButtonRow();
    tabs_->addTab(curveView_, "&Curve");
    tabs_->addTab(residuals_.page, "&Residuals");
    tabs_->addTab(evidenceTab_.page, "&Evidence");
    tabs_->addTab(orders_.page, "&Orders");
    layout->addWidget(status_);
    layout->addWidget(tabs_, 1);
    layout->addLayout(evaluate_.layout);
    layout->addLayout(buttons_.layout);
    Connect();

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

void FitDetailsWindow::Connect() {
    connect(residuals_.outliers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ChoosePoint(residuals_.outliers->item(row)->data(Qt::UserRole).toInt());
    });
    connect(orders_.useOrder, &QPushButton::clicked, this, &FitDetailsWindow::UseSelectedOrder);
    connect(orders_.table, &QTableWidget::itemSelectionChanged, this,
            [this] { orders_.useOrder->setEnabled(!orders_.table->selectedItems().isEmpty()); });
    connect(evaluate_.field, &QLineEdit::textChanged, this, [this] { ShowEvaluation(); });
    connect(evaluate_.extrapolate, &QCheckBox::toggled, this, [this] { ShowEvaluation(); });
    connect(buttons_.savePlots, &QPushButton::clicked, this, &FitDetailsWindow::SavePlots);
    connect(buttons_.exportButton, &QPushButton::clicked, this, &FitDetailsWindow::ExportDetails);
    connect(buttons_.print, &QPushButton::clicked, this, &FitDetailsWindow::PrintDetails);
    connect(buttons_.close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    QWidget* const order[] = {tabs_,
                              residuals_.outliers,
                              evidenceTab_.coefficients,
                              evidenceTab_.statistics,
                              orders_.table,
                              orders_.useOrder,
                              evaluate_.field,
                              evaluate_.extrapolate,
                              buttons_.savePlots,
                              buttons_.exportButton,
                              buttons_.print,
                              buttons_.close};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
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
    inputPath_ = source_.inputPath();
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
    setWindowTitle(DetailsTitle(inputPath_));
    status_->setText(run_ ? QString() : QString(kNoReport));
    status_->setVisible(!run_);
    for (QWidget* w :
         std::initializer_list<QWidget*>{tabs_, evaluate_.field, evaluate_.extrapolate,
                                         buttons_.savePlots, buttons_.exportButton, buttons_.print})
        w->setEnabled(run_.has_value());
    ShowCharts();
    ShowEvidence();
    ShowOrders();
    ShowEvaluation();
}

void FitDetailsWindow::ShowCharts() {
    residuals_.outliers->clear();
    residuals_.outlierRule->setText(evidence_ ? Q(evidence_->statistics.outlierRule) : QString());
    residuals_.pointInfo->setText(kPointHint);
    if (!run_) {
        Replace(*curveView_, std::make_unique<QChart>());
        Replace(*residuals_.chart, std::make_unique<QChart>());
        return;
    }
    auto curve = MakeCurveChart(data_);
    auto residuals = MakeResidualChart(data_);
    FollowPoints(*curve, false);
    FollowPoints(*residuals, true);
    Replace(*curveView_, std::move(curve));
    Replace(*residuals_.chart, std::move(residuals));
    for (int i = 0; i < static_cast<int>(data_.points.size()); ++i) {
        const PlotPoint& p = data_.points[static_cast<std::size_t>(i)];
        if (!p.outlier) continue;
        auto* item = new QListWidgetItem(OutlierText(p));
        item->setData(Qt::UserRole, i);
        residuals_.outliers->addItem(item);
    }
    if (residuals_.outliers->count() == 0)
        residuals_.outliers->addItem(evidence_ ? "none" : "not known: no evidence");
}

// Pointing shows the nearest point's row, clicking also selects its line in the editor; the
// lines and the band have no rows.
void FitDetailsWindow::FollowPoints(QChart& chart, bool residual) {
    for (QAbstractSeries* series : chart.series()) {
        auto* xy = qobject_cast<QXYSeries*>(series);
        const QString name = series->name();
        if (!xy || (name != kPointsSeries && name != kDifferencesSeries && name != kOutliersSeries))
            continue;
        connect(xy, &QXYSeries::hovered, this, [this, residual](const QPointF& p, bool on) {
            if (on) ShowPoint(PointAt(p, residual));
        });
        connect(xy, &QXYSeries::clicked, this,
                [this, residual](const QPointF& p) { ChoosePoint(PointAt(p, residual)); });
    }
}

int FitDetailsWindow::PointAt(const QPointF& value, bool residual) const {
    // Nearest on the chart: each axis measured in its own span.
    QChart* chart = (residual ? residuals_.chart : curveView_)->chart();
    const QPointF mouse = chart->mapToPosition(value);
    int nearest = -1;
    double best = 0;
    for (int i = 0; i < static_cast<int>(data_.points.size()); ++i) {
        const PlotPoint& p = data_.points[static_cast<std::size_t>(i)];
        const QPointF at = chart->mapToPosition({p.raw, residual ? p.difference : p.reference});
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
    residuals_.pointInfo->setText(PointText(data_.points[static_cast<std::size_t>(index)]));
}

void FitDetailsWindow::ChoosePoint(int index) {
    if (index < 0 || index >= static_cast<int>(data_.points.size())) return;
    ShowPoint(index);
    source_.selectLine(data_.points[static_cast<std::size_t>(index)].line);
}

void FitDetailsWindow::ShowEvidence() {
    QTableWidget& coefficients = *evidenceTab_.coefficients;
    QTableWidget& statistics = *evidenceTab_.statistics;
    coefficients.setRowCount(0);
    statistics.setRowCount(0);
    QString message;
    if (run_ && !evidence_) {
        message = "The evidence could not be computed: " + evidenceError_;
    } else if (evidence_ && evidence_->singular) {
        message = Q(SingularSentence());
    } else if (evidence_) {
        FillTable(coefficients, CoefficientRows(*evidence_));
        FillTable(statistics, StatisticsRows(StatisticsLines(*evidence_)));
        message = Q(DigitsWarning(*evidence_));
        if (!evidence_->statistics.s)
            message += (message.isEmpty() ? "" : "\n") +
                       QStringLiteral(
                           "\u03bd = 0: the fit is exact, so the uncertainties are "
                           "not defined.");
    }
    FitTableHeight(coefficients);
    FitTableHeight(statistics);
    evidenceTab_.message->setText(message);
}

void FitDetailsWindow::ShowOrders() {
    QTableWidget& table = *orders_.table;
    table.setRowCount(0);
    orders_.useOrder->setEnabled(false);
    if (!evidence_) return;
    FillTable(table, OrderRows(*evidence_));
    const int recommended = evidence_->orders.recommended;
    const int inUse = run_->order;
    const auto& rows = evidence_->orders.rows;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const int order = rows[static_cast<std::size_t>(r)].order;
        QTableWidgetItem* item = table.item(r, 0);
        item->setText(OrderLabel(order, recommended, inUse));
        item->setToolTip(OrderMarksText(order, recommended, inUse));
        item->setData(Qt::AccessibleTextRole, item->toolTip());
        if (order == recommended) MarkRow(table, r, true, QColor(0xff, 0xf2, 0xa8));
        // The order of the report is the row the user stands on, also after "Use this order".
        if (order == inUse) {
            MarkRow(table, r, true, {});
            table.selectRow(r);
        }
    }
    table.resizeColumnsToContents();
}

void FitDetailsWindow::ShowEvaluation() {
    evaluate_.result->setText(
        EvaluationText(evidence_, evaluate_.field->text(), evaluate_.extrapolate->isChecked()));
}

void FitDetailsWindow::UseSelectedOrder() {
    const QList<QTableWidgetItem*> selected = orders_.table->selectedItems();
    if (selected.isEmpty() || !evidence_) return;
    const int row = selected.constFirst()->row();
    source_.selectOrderAndCalculate(evidence_->orders.rows.at(static_cast<std::size_t>(row)).order);
}

std::optional<QString> FitDetailsWindow::AskFileName(const QString& filter,
                                                     const QString& extension) {
    FileDialogSettings settings;
    settings.filter = filter;
    settings.defaultSuffix = extension;
    settings.fileName = SuggestedName(inputPath_, extension);
    settings.overwritePrompt = true;
    return dialogs_.SaveFile(settings);
}

void FitDetailsWindow::SavePlots() {
    Guarded([this] {
        const std::optional<QString> chosen = AskFileName(
            "PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)", plotExtension_);
        if (!chosen) return;
        if (PlotFormatOf(*chosen)) plotExtension_ = QFileInfo(*chosen).suffix().toLower();
        ExportPlots(data_, *chosen, PictureCaption(inputPath_, data_.order));
    });
}

void FitDetailsWindow::ExportDetails() {
    Guarded([this] {
        if (!run_) return;
        const std::optional<QString> chosen = AskFileName(ExportFilter(), exportExtension_);
        if (!chosen) return;
        if (ExportKindOf(*chosen)) exportExtension_ = QFileInfo(*chosen).suffix().toLower();
        ExportFile({*run_, evidence_ ? &*evidence_ : nullptr, inputPath_, source_.orderAsked()},
                   data_, *chosen);
    });
}

void FitDetailsWindow::PrintDetails() {
    Guarded([this] {
        std::vector<std::string> lines;
        if (evidence_) lines = EvidenceAndOrderLines(*evidence_);
        vemtra::PrintDetails(data_, PictureCaption(inputPath_, data_.order), lines, dialogs_);
    });
}

bool FitDetailsWindow::Guarded(const std::function<void()>& command) {
    return RunGuarded(dialogs_, command);
}

}  // namespace vemtra
