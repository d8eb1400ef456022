// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_details_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

#include "core/evidence_text.h"

namespace vemtra {
namespace {

template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QString& tip = {}) {
    widget->setObjectName(name);
    if (!tip.isEmpty()) widget->setToolTip(tip);
    return widget;
}

QTableWidget* NewTable(const char* name, const QStringList& headers, const QString& tip) {
    auto* table = Named(new QTableWidget(0, static_cast<int>(headers.size())), name, tip);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // Rows one line of text high, so five orders and the statistics fit a 480-pixel window.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return table;
}

QChartView* NewChartView(const char* name, const QString& accessibleName, const QString& tip) {
    auto* view = Named(new QChartView, name, tip);
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(accessibleName);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

QLabel* Buddy(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

void FillTable(QTableWidget& table, const std::vector<std::vector<std::string>>& rows) {
    table.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()) && c < table.columnCount(); ++c)
            table.setItem(
                r, c,
                new QTableWidgetItem(QString::fromStdString(row[static_cast<std::size_t>(c)])));
    }
    table.resizeColumnsToContents();
    FitTableHeight(table);
}

void FitTableHeight(QTableWidget& table) {
    int height = table.horizontalHeader()->sizeHint().height() + 2 * table.frameWidth();
    for (int r = 0; r < table.rowCount(); ++r) height += table.rowHeight(r);
    // Room for the horizontal scroll bar when the columns may be wider than the page.
    if (table.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += table.horizontalScrollBar()->sizeHint().height();
    table.setFixedHeight(height);
}

QChartView* BuildCurveTab() {
    return NewChartView("curveView", "Calibration curve chart",
                        "The points and the fitted polynomial; point at a point to see its row, "
                        "click it to select its line in the editor");
}

ResidualsTab BuildResidualsTab() {
    ResidualsTab tab{};
    auto* splitter = new QSplitter(Qt::Horizontal);
    tab.page = splitter;
    tab.chart = NewChartView(
        "residualView", "Residual chart",
        "Differences (calculated \u2212 reference) against the raw reading with the bands of "
        "the curve (or \u00b12s); point at a point to see its row, click it to select its line in "
        "the editor");
    auto* side = new QWidget;
    side->setMinimumWidth(170);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 0, 0, 0);
    tab.outliers = Named(new QListWidget, "outlierList",
                         "Select an entry to see its row and its line in the editor");
    tab.outliers->setWordWrap(true);
    tab.outliers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* label = Buddy(kOutliersLabel, tab.outliers);
    label->setWordWrap(true);
    label->setObjectName("outliersLabel");
    tab.outliersLabel = label;
    tab.outlierRule = Named(new QLabel, "outlierRule");
    tab.outlierRule->setWordWrap(true);
    tab.outlierRule->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tab.pointInfo = Named(new QLabel("Point at a point of the chart to see its row."), "pointInfo");
    tab.pointInfo->setWordWrap(true);
    tab.pointInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sideLayout->addWidget(label);
    sideLayout->addWidget(tab.outliers, 1);
    sideLayout->addWidget(tab.outlierRule);
    sideLayout->addWidget(tab.pointInfo);
    splitter->addWidget(tab.chart);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    return tab;
}

EvidenceTab BuildEvidenceTab() {
    EvidenceTab tab{};
    // The tables keep their heights; a low window scrolls the page instead of squeezing them.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    tab.page = scroll;
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    tab.known = new QWidget;
    tab.known->setObjectName("knownFit");
    auto* knownLayout = new QVBoxLayout(tab.known);
    knownLayout->setContentsMargins(0, 0, 0, 0);
    tab.knownCoefficients = NewTable(
        "knownCoefficientTable",
        {"Coefficient", "Value", "u (known)", "u (scaled by \u03c7\u00b2/\u03bd)"},
        "The coefficients of the fit with the known uncertainties of the points; their standard "
        "uncertainties from the known uncertainties, and scaled by the scatter");
    tab.knownStatistics = NewTable("knownStatisticsTable", {"Statistic", "Value"},
                                   "The method and the \u03c7\u00b2 check of the data against "
                                   "the model and their uncertainties");
    tab.knownStatistics->setSelectionMode(QAbstractItemView::NoSelection);
    tab.knownStatistics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab.knownMessage = Named(new QLabel, "knownMessage");
    tab.knownMessage->setWordWrap(true);
    tab.knownMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    knownLayout->addWidget(
        Buddy("Fit with known uncertainties (used by Evaluate, Inverse and the bands):",
              tab.knownCoefficients));
    knownLayout->addWidget(tab.knownCoefficients);
    knownLayout->addWidget(tab.knownStatistics);
    knownLayout->addWidget(tab.knownMessage);
    knownLayout->addSpacing(8);
    tab.known->setVisible(false);
    layout->addWidget(tab.known);
    tab.coefficients = NewTable(
        "coefficientTable", {"Coefficient", "Report", "Exact", "u (standard)", "Trust digits"},
        "The report's coefficients against the exact least-squares values, with their standard "
        "uncertainties");
    tab.statistics = NewTable("statisticsTable", {"Statistic", "Value"},
                              "The statistics of the fit: counts, s, R\u00b2, condition number");
    tab.statistics->setSelectionMode(QAbstractItemView::NoSelection);
    tab.statistics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab.conditionNote = Named(new QLabel(QString::fromStdString(ConditionNote())), "conditionNote");
    tab.conditionNote->setWordWrap(true);
    tab.conditionNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tab.message = Named(new QLabel, "evidenceMessage");
    tab.message->setWordWrap(true);
    tab.message->setStyleSheet("color: #b00000; font-weight: bold");
    tab.message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Buddy("Coe&fficients:", tab.coefficients));
    layout->addWidget(tab.coefficients);
    layout->addWidget(Buddy("St&atistics:", tab.statistics));
    layout->addWidget(tab.statistics);
    layout->addWidget(tab.conditionNote);
    layout->addWidget(tab.message);
    layout->addStretch(1);
    for (QTableWidget* table :
         {tab.knownCoefficients, tab.knownStatistics, tab.coefficients, tab.statistics})
        FitTableHeight(*table);
    return tab;
}

OrdersTab BuildOrdersTab() {
    OrdersTab tab{};
    tab.page = new QWidget;
    auto* layout = new QVBoxLayout(tab.page);
    tab.table = NewTable("orderTable", OrderHeaders(false),
                         "Orders 1 to 5; the recommended one is the lowest from which a further "
                         "term is no longer significant at 5 %");
    tab.useOrder = Named(new QPushButton("&Use this order"), "useOrderButton",
                         "Select the highlighted order in the main window's order list and "
                         "calculate");
    auto* row = new QHBoxLayout;
    auto* legend =
        new QLabel("\u2605 recommended (highlighted); \u25c0 in use: the order of the report.");
    legend->setWordWrap(true);
    row->addWidget(legend, 1);
    row->addWidget(tab.useOrder);
    layout->addWidget(Buddy("Or&ders 1 to 5 (choose one with the arrow keys):", tab.table));
    layout->addWidget(tab.table);
    layout->addLayout(row);
    layout->addStretch(1);
    return tab;
}

QStringList OrderHeaders(bool known) {
    if (known) return {"Order", "\u03bd", "\u03c7\u00b2", "P(\u03c7\u00b2\u2265)", "D", "p"};
    return {"Order", "\u03bd", "s", "Adj. R\u00b2", "Max |diff.|", "F", "p"};
}

UncertaintyTab BuildUncertaintyTab() {
    UncertaintyTab tab{};
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    tab.page = scroll;
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* grid = new QGridLayout(content);
    const auto field = [](const char* name, const QString& tip) {
        auto* edit = Named(new QLineEdit, name, tip);
        edit->setMinimumWidth(70);
        return edit;
    };
    tab.reference = Named(new QComboBox, "referenceKind",
                          "How the standard uncertainties u(y) of the reference values are given");
    tab.reference->addItems({"none: from the scatter of the points",
                             "constant U and/or relative part R",
                             "one value per data point from a file"});
    tab.ref = field("uRefField", "u(y) the same for every point");
    tab.relative = field("uRelField",
                         "u(y) relative to |y|: u = \u221a(U\u00b2 + (R\u00b7|y|)\u00b2) when both "
                         "are given");
    tab.file = field("uFileField",
                     "One line per data point in the order of the data lines: u_ref [u_raw]; "
                     "\";\" comments and empty lines are skipped");
    tab.browse =
        Named(new QPushButton("&Browse\u2026"), "uFileButton", "Choose the file of u(y) values");
    tab.common = field("uCommonField",
                       "The reference standard's own uncertainty, the same for every point: "
                       "carried whole into every reading, never averaged down");
    tab.raw = field("uRawField", "u(x) of every raw reading (a file's u_raw wins on its lines)");
    tab.reading = field("uReadingField",
                        "The standard uncertainty of a new raw reading (Evaluate) or of a "
                        "reference value Y (Inverse)");
    tab.studentT = Named(new QCheckBox("&k from Student's t (95 %)"), "studentTBox",
                         "k from Student's t at 95 % for the effective degrees of freedom, "
                         "else k = 2; the coverage is stated either way");
    tab.apply = Named(new QPushButton("&Apply"), "applyUncertaintiesButton",
                      "Fit again with these uncertainties and update every tab");
    tab.message = Named(new QLabel, "uncertaintyMessage");
    tab.message->setWordWrap(true);
    tab.message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tab.inverse =
        field("inverseField", "A reference value Y; shows the raw reading that gives it, \u00b1 U");
    tab.inverseResult = Named(new QLabel, "inverseResult");
    tab.inverseResult->setWordWrap(true);
    tab.inverseResult->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grid->addWidget(Buddy("u(&y) of the reference values:", tab.reference), 0, 0);
    grid->addWidget(tab.reference, 0, 1, 1, 3);
    grid->addWidget(new QLabel("U (constant):"), 1, 0);
    grid->addWidget(tab.ref, 1, 1);
    grid->addWidget(new QLabel("R (relative):"), 1, 2);
    grid->addWidget(tab.relative, 1, 3);
    grid->addWidget(new QLabel("File:"), 2, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(tab.file, 1);
    fileRow->addWidget(tab.browse);
    grid->addLayout(fileRow, 2, 1, 1, 3);
    grid->addWidget(Buddy("U_co&mmon:", tab.common), 3, 0);
    grid->addWidget(tab.common, 3, 1);
    grid->addWidget(Buddy("u(x) of the raw readin&gs:", tab.raw), 3, 2);
    grid->addWidget(tab.raw, 3, 3);
    grid->addWidget(Buddy("u of a ne&w reading or Y:", tab.reading), 4, 0);
    grid->addWidget(tab.reading, 4, 1);
    auto* applyRow = new QHBoxLayout;
    applyRow->addWidget(tab.studentT);
    applyRow->addStretch(1);
    applyRow->addWidget(tab.apply);
    grid->addLayout(applyRow, 4, 2, 1, 2);
    grid->addWidget(tab.message, 5, 0, 1, 4);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 6, 0, 1, 4);
    grid->addWidget(Buddy("&Inverse: reference value Y:", tab.inverse), 7, 0);
    grid->addWidget(tab.inverse, 7, 1);
    grid->addWidget(tab.inverseResult, 8, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(9, 1);
    return tab;
}

EvaluateRow BuildEvaluateRow() {
    EvaluateRow row{};
    row.layout = new QHBoxLayout;
    row.field = Named(new QLineEdit, "evaluateField",
                      "A raw reading; shows its value \u00b1 U (k = 2) as you type");
    row.field->setMaximumWidth(160);
    row.extrapolate = Named(new QCheckBox("E&xtrapolate"), "extrapolateBox",
                            "Evaluate readings outside the calibrated range too, marked as "
                            "extrapolated");
    row.result = Named(new QLabel, "evaluateResult");
    row.result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row.result->setWordWrap(true);
    row.layout->addWidget(Buddy("E&valuate raw reading:", row.field));
    row.layout->addWidget(row.field);
    row.layout->addWidget(row.extrapolate);
    row.layout->addWidget(row.result, 1);
    return row;
}

ButtonRow BuildButtonRow() {
    ButtonRow row{};
    row.layout = new QHBoxLayout;
    row.savePlots = Named(new QPushButton("&Save plots\u2026"), "savePlotsButton",
                          "Save the curve and the residuals to a PNG, SVG or PDF file");
    row.exportButton = Named(new QPushButton("&Export\u2026"), "exportButton",
                             "Export the fit as JSON, the point table as CSV, the coefficients "
                             "as a C header, or the plots as PNG, SVG or PDF");
    row.print = Named(new QPushButton("&Print details"), "printButton",
                      "Print the curve, the residuals and the evidence");
    // Every letter of "Certificate" is taken by another control of the window; "l" is free.
    row.certificate = Named(new QPushButton("Ca&libration certificate\u2026"), "certificateButton",
                            "Fill in the calibration's data, preview the certificate, save it as "
                            "PDF with its JSON twin, and print it");
    row.close = Named(new QPushButton("Close"), "closeButton", "Close this window (Esc)");
    row.layout->addStretch(1);
    for (QPushButton* button :
         {row.savePlots, row.exportButton, row.print, row.certificate, row.close})
        row.layout->addWidget(button);
    return row;
}

}  // namespace vemtra
