// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_details_window.h"

#include <QCheckBox>
#include <QComboBox>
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
#include "app/fit_details/known_fit_text.h"
#include "app/fit_details/window_placement.h"
#include "app/guarded_command.h"
#include "core/evidence_text.h"
#include "core/known_uncertainty_text.h"
#include "core/platform_error.h"
#include "core/report.h"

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
    uncertainty_ = BuildUncertaintyTab();
    evaluate_ = BuildEvaluateRow();
    buttons_ = BuildButtonRow();
    tabs_->addTab(curveView_, "&Curve");
    tabs_->addTab(residuals_.page, "&Residuals");
    tabs_->addTab(evidenceTab_.page, "&Evidence");
    tabs_->addTab(orders_.page, "&Orders");
    tabs_->addTab(uncertainty_.page, "U&ncertainties");
    layout->addWidget(status_);
    layout->addWidget(tabs_, 1);
    layout->addLayout(evaluate_.layout);
    layout->addLayout(buttons_.layout);
    Connect();

    // Fits a 1024 x 768 screen with room for the frame and a panel.
    setMinimumSize(640, 480);
    const QSize wanted(900, 660);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(DetailsWindowGeometry(screen->availableGeometry(), wanted, minimumSize()));
    else
        resize(wanted);
}

void FitDetailsWindow::Connect() {
    connect(residuals_.outliers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ChoosePoint(residuals_.outliers->item(row)->data(Qt::UserRole).toInt());
    });
    connect(orders_.useOrder, &QPushButton::clicked, this, &FitDetailsWindow::UseSelectedOrder);
    connect(orders_.table, &QTableWidget::itemSelectionChanged, this,
            [this] { orders_.useOrder->setEnabled(!orders_.table->selectedItems().isEmpty()); });
    connect(uncertainty_.reference, &QComboBox::currentIndexChanged, this,
            [this] { ShowReferenceKind(); });
    connect(uncertainty_.browse, &QPushButton::clicked, this,
            &FitDetailsWindow::ChooseUncertaintyFile);
    connect(uncertainty_.apply, &QPushButton::clicked, this, &FitDetailsWindow::ApplyUncertainties);
    for (QLineEdit* field : {uncertainty_.ref, uncertainty_.relative, uncertainty_.file,
                             uncertainty_.common, uncertainty_.raw, uncertainty_.reading})
        connect(field, &QLineEdit::returnPressed, this, &FitDetailsWindow::ApplyUncertainties);
    connect(uncertainty_.inverse, &QLineEdit::textChanged, this, [this] { ShowInverse(); });
    connect(evaluate_.field, &QLineEdit::textChanged, this, [this] { ShowEvaluation(); });
    connect(evaluate_.extrapolate, &QCheckBox::toggled, this, [this] { ShowEvaluation(); });
    connect(buttons_.savePlots, &QPushButton::clicked, this, &FitDetailsWindow::SavePlots);
    connect(buttons_.exportButton, &QPushButton::clicked, this, &FitDetailsWindow::ExportDetails);
    connect(buttons_.print, &QPushButton::clicked, this, &FitDetailsWindow::PrintDetails);
    connect(buttons_.certificate, &QPushButton::clicked, this, &FitDetailsWindow::MakeCertificate);
    connect(buttons_.close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    QWidget* const order[] = {tabs_,
                              residuals_.outliers,
                              evidenceTab_.coefficients,
                              evidenceTab_.statistics,
                              orders_.table,
                              orders_.useOrder,
                              uncertainty_.reference,
                              uncertainty_.ref,
                              uncertainty_.relative,
                              uncertainty_.file,
                              uncertainty_.browse,
                              uncertainty_.common,
                              uncertainty_.raw,
                              uncertainty_.reading,
                              uncertainty_.studentT,
                              uncertainty_.apply,
                              uncertainty_.inverse,
                              evaluate_.field,
                              evaluate_.extrapolate,
                              buttons_.savePlots,
                              buttons_.exportButton,
                              buttons_.print,
                              buttons_.certificate,
                              buttons_.close};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    ShowReferenceKind();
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
    units_ = source_.quantityUnits();
    evidence_.reset();
    evidenceError_.clear();
    if (run_) {
        try {
            evidence_ = ComputeEvidence(*run_);
        } catch (const PlatformError& error) {
            evidenceError_ = QFile::decodeName(error.what());
        } catch (const std::bad_alloc&) {
            evidenceError_ = kOutOfMemory;
        }
    }
    FitKnown();
    setWindowTitle(DetailsTitle(inputPath_));
    status_->setText(run_ ? QString() : QString(kNoReport));
    status_->setVisible(!run_);
    for (QWidget* w : std::initializer_list<QWidget*>{tabs_, evaluate_.field, evaluate_.extrapolate,
                                                      buttons_.savePlots, buttons_.exportButton,
                                                      buttons_.print, buttons_.certificate})
        w->setEnabled(run_.has_value());
    ShowCharts();
    ShowEvidence();
    ShowOrders();
    ShowEvaluation();
    ShowInverse();
}

void FitDetailsWindow::FitKnown() {
    known_.reset();
    readingCurve_ = {};
    data_ = {};
    choiceRefusal_ = choice_.refusal;
    if (!run_) return;
    const long double offset = run_->offset ? kMeOffset : 0.0L;
    try {
        if (choice_.given) {
            KnownUncertaintyFit fit =
                FitWithKnownUncertainties(run_->points, run_->order, *choice_.given);
            if (fit.error.empty())
                known_ = std::move(fit);
            else
                choiceRefusal_ = Q(fit.error);
        }
        readingCurve_ = CurveForReadings(run_->points, run_->order, offset,
                                         known_ ? &*known_ : nullptr, choice_.common);
    } catch (const PlatformError& error) {
        known_.reset();
        choiceRefusal_ = QFile::decodeName(error.what());
        readingCurve_.unavailable = error.what();
    } catch (const std::bad_alloc&) {
        known_.reset();
        choiceRefusal_ = kOutOfMemory;
        readingCurve_.unavailable = kOutOfMemory;
    }
    data_ = MakePlotData(*run_, evidence_ ? &*evidence_ : nullptr);
    if (known_) UseKnownFit(data_, *run_, *known_);
    AddBands(data_, readingCurve_, choice_.reading, choice_.rule);
    NameAxes(data_, units_);

    QString message;
    if (known_) {
        message = Q(KnownSummary(*known_));
    } else if (!choiceRefusal_.isEmpty()) {
        message =
            "Not applied: " + choiceRefusal_ + ". The fit without known uncertainties is shown.";
    } else if (choice_.Asks()) {
        message = QStringLiteral(
                      "Applied to the fit without known u(y): U_common = %1, u of a new "
                      "reading = %2%3.")
                      .arg(NumberText(static_cast<double>(choice_.common)),
                           NumberText(static_cast<double>(choice_.reading)),
                           choice_.rule == CoverageRule::StudentT95
                               ? QStringLiteral(", k from Student's t at 95 %")
                               : QString());
    } else {
        message = "No known uncertainties applied: U comes from the scatter of the points.";
    }
    uncertainty_.message->setText(message);
    uncertainty_.message->setStyleSheet(
        !known_ && !choiceRefusal_.isEmpty() ? "color: #b00000; font-weight: bold" : "");
}

void FitDetailsWindow::ApplyUncertainties() {
    Guarded([this] {
        UncertaintyFields fields;
        fields.reference =
            static_cast<UncertaintyFields::Reference>(uncertainty_.reference->currentIndex());
        fields.ref = uncertainty_.ref->text();
        fields.relative = uncertainty_.relative->text();
        fields.file = uncertainty_.file->text();
        fields.common = uncertainty_.common->text();
        fields.raw = uncertainty_.raw->text();
        fields.reading = uncertainty_.reading->text();
        fields.studentT = uncertainty_.studentT->isChecked();
        try {
            choice_ = ReadUncertaintyChoice(fields);
        } catch (const PlatformError& error) {
            choice_ = {};
            choice_.refusal = QFile::decodeName(error.what());
        }
        FitKnown();
        ShowCharts();
        ShowEvidence();
        ShowOrders();
        ShowEvaluation();
        ShowInverse();
    });
}

void FitDetailsWindow::ChooseUncertaintyFile() {
    Guarded([this] {
        FileDialogSettings settings;
        settings.filter = "Uncertainties (*.U *.u *.txt);;All files (*)";
        settings.fileMustExist = true;
        if (!inputPath_.isEmpty()) {
            settings.initialFolder = QFileInfo(inputPath_).path();
            settings.fileName = inputPath_ + ".U";
        }
        const std::optional<QString> chosen = dialogs_.OpenFile(settings);
        if (!chosen) return;
        uncertainty_.file->setText(*chosen);
        uncertainty_.reference->setCurrentIndex(UncertaintyFields::File);
    });
}

void FitDetailsWindow::ShowReferenceKind() {
    const int kind = uncertainty_.reference->currentIndex();
    uncertainty_.ref->setEnabled(kind == UncertaintyFields::Constant);
    uncertainty_.relative->setEnabled(kind == UncertaintyFields::Constant);
    uncertainty_.file->setEnabled(kind == UncertaintyFields::File);
    uncertainty_.browse->setEnabled(kind == UncertaintyFields::File);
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
    // The weighted fit flags by its own rule, which then stands under the list.
    QString none = evidence_ ? "none" : "not known: no evidence";
    if (known_ && known_->outliers) {
        residuals_.outlierRule->setText(Q(known_->outliers->rule));
        none = "none";
    } else if (known_) {
        residuals_.outlierRule->clear();
        none = "not checked for a distance regression";
    }
    if (residuals_.outliers->count() == 0) residuals_.outliers->addItem(none);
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

    evidenceTab_.known->setVisible(known_.has_value());
    evidenceTab_.knownCoefficients->setRowCount(0);
    evidenceTab_.knownStatistics->setRowCount(0);
    evidenceTab_.knownMessage->clear();
    if (!known_) return;
    FillTable(*evidenceTab_.knownCoefficients, KnownCoefficientRows(*known_));
    FillTable(*evidenceTab_.knownStatistics, KnownStatisticsRows(*known_));
    evidenceTab_.knownMessage->setText(Q(KnownVerdict(*known_)));
    const bool warned = known_->consistent && !*known_->consistent;
    evidenceTab_.knownMessage->setStyleSheet(warned ? "color: #b00000; font-weight: bold" : "");
}

void FitDetailsWindow::ShowOrders() {
    QTableWidget& table = *orders_.table;
    table.setRowCount(0);
    orders_.useOrder->setEnabled(false);
    // With known uncertainties the chi^2 difference test takes the F-test's place.
    const bool known = known_.has_value();
    const QStringList headers = OrderHeaders(known);
    table.setColumnCount(static_cast<int>(headers.size()));
    table.setHorizontalHeaderLabels(headers);
    if (!evidence_ && !known) return;
    FillTable(table, known ? KnownOrderRows(known_->orders) : OrderRows(*evidence_));
    const int recommended = known ? known_->orders.recommended : evidence_->orders.recommended;
    const int inUse = run_->order;
    const std::vector<int> orders = RowOrders();
    for (int r = 0; r < static_cast<int>(orders.size()); ++r) {
        const int order = orders[static_cast<std::size_t>(r)];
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

std::vector<int> FitDetailsWindow::RowOrders() const {
    std::vector<int> orders;
    if (known_) {
        for (const WeightedOrderRow& row : known_->orders.rows) orders.push_back(row.order);
    } else if (evidence_) {
        for (const OrderRow& row : evidence_->orders.rows) orders.push_back(row.order);
    }
    return orders;
}

void FitDetailsWindow::ShowEvaluation() {
    const QString typed = evaluate_.field->text();
    const bool extrapolate = evaluate_.extrapolate->isChecked();
    const std::string& unit = units_.reference.unit;
    // Given uncertainties change the budget; without them the words stay those of --evaluate.
    if (run_ && (known_ || choice_.Asks()))
        evaluate_.result->setText(BudgetEvaluationText(readingCurve_, typed, choice_.reading,
                                                       extrapolate, unit, choice_.rule));
    else
        evaluate_.result->setText(EvaluationText(evidence_, typed, extrapolate, unit));
}

void FitDetailsWindow::ShowInverse() {
    uncertainty_.inverseResult->setText(
        run_ ? InverseEvaluationText(readingCurve_, uncertainty_.inverse->text(), choice_.reading,
                                     units_, choice_.rule)
             : QString());
}

void FitDetailsWindow::UseSelectedOrder() {
    const QList<QTableWidgetItem*> selected = orders_.table->selectedItems();
    const std::vector<int> orders = RowOrders();
    if (selected.isEmpty()) return;
    const auto row = static_cast<std::size_t>(selected.constFirst()->row());
    if (row < orders.size()) source_.selectOrderAndCalculate(orders[row]);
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
        ExportFile({*run_, evidence_ ? &*evidence_ : nullptr, inputPath_, source_.orderAsked(),
                    known_ ? &*known_ : nullptr, &units_},
                   data_, *chosen);
    });
}

void FitDetailsWindow::PrintDetails() {
    Guarded([this] {
        std::vector<std::string> lines;
        if (known_) {
            lines = KnownUncertaintyLines(*known_, units_);
            lines.emplace_back();
        }
        if (evidence_)
            for (std::string& line : EvidenceAndOrderLines(*evidence_))
                lines.push_back(std::move(line));
        vemtra::PrintDetails(data_, PictureCaption(inputPath_, data_.order), lines, dialogs_);
    });
}

void FitDetailsWindow::MakeCertificate() {
    Guarded([this] {
        if (!run_) return;
        CertificateContext context;
        context.inputPath = inputPath_;
        context.runText = source_.lastRunText();
        context.order = source_.orderAsked();
        context.offset = run_->offset;
        if (known_ && choice_.given) {
            context.known =
                CertificateUncertainties{*choice_.given, choice_.reading, choice_.rule,
                                         choice_.fileName.toStdString(), choice_.fileSha256};
        }
        CertificateDialog dialog(context, certificateChoice_, dialogs_, this);
        dialog.exec();
    });
}

bool FitDetailsWindow::Guarded(const std::function<void()>& command) {
    return RunGuarded(dialogs_, command);
}

}  // namespace vemtra
