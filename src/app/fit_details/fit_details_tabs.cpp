// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_details_tabs.h"

#include <QCheckBox>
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
        "Differences (calculated \u2212 reference) against the raw reading with the \u00b12s "
        "band; point at a point to see its row, click it to select its line in the editor");
    auto* side = new QWidget;
    side->setMinimumWidth(170);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 0, 0, 0);
    tab.outliers = Named(new QListWidget, "outlierList",
                         "Select an entry to see its row and its line in the editor");
    tab.outliers->setWordWrap(true);
    tab.outliers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* label = Buddy("Suspected ou&tliers (5 % false alarms per data set):", tab.outliers);
    label->setWordWrap(true);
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
    FitTableHeight(*tab.coefficients);
    FitTableHeight(*tab.statistics);
    return tab;
}

OrdersTab BuildOrdersTab() {
    OrdersTab tab{};
    tab.page = new QWidget;
    auto* layout = new QVBoxLayout(tab.page);
    tab.table =
        NewTable("orderTable", {"Order", "\u03bd", "s", "Adj. R\u00b2", "Max |diff.|", "F", "p"},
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
    row.close = Named(new QPushButton("Close"), "closeButton", "Close this window (Esc)");
    row.layout->addStretch(1);
    for (QPushButton* button : {row.savePlots, row.exportButton, row.print, row.close})
        row.layout->addWidget(button);
    return row;
}

}  // namespace vemtra
