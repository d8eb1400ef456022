// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Fit details" window's parts, one builder each: the tabs (curve, residuals, evidence,
// orders), the Evaluate row and the button row. Each returns its page or layout with the
// controls the window drives; every control carries an object name (the tests find them by
// it), a tip and, where it takes the keyboard, a mnemonic.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;
class QChartView;

namespace vemtra {

QChartView* BuildCurveTab();

// The outlier list's label; the rule in words stands under the list.
inline constexpr const char* kOutliersLabel =
    "Suspected ou&tliers (5 % false alarms per data set):";

struct ResidualsTab {
    QWidget* page;
    QChartView* chart;
    QLabel* outliersLabel;  // names the rule the list follows
    QListWidget* outliers;
    QLabel* outlierRule;  // the rule the list follows, in words
    QLabel* pointInfo;
};
ResidualsTab BuildResidualsTab();

struct EvidenceTab {
    QWidget* page;
    // The fit with known uncertainties, on top and shown only when one is applied.
    QWidget* known;
    QTableWidget* knownCoefficients;
    QTableWidget* knownStatistics;
    QLabel* knownMessage;
    QTableWidget* coefficients;
    QTableWidget* statistics;
    QLabel* conditionNote;  // what the two condition numbers say
    QLabel* message;        // below the tables, so its text never moves them
};
EvidenceTab BuildEvidenceTab();

struct OrdersTab {
    QWidget* page;
    QTableWidget* table;
    QPushButton* useOrder;
};
OrdersTab BuildOrdersTab();
// The order table's headers: the F-test's, or the chi^2 difference test's when the
// uncertainties are known.
QStringList OrderHeaders(bool known);

// The known uncertainties of the points and of a new reading, applied together, and the
// inverse use of the curve.
struct UncertaintyTab {
    QWidget* page;
    QComboBox* reference;  // none, constant and/or relative, one per point from a file
    QLineEdit* ref;
    QLineEdit* relative;
    QLineEdit* file;
    QPushButton* browse;
    QLineEdit* common;
    QLineEdit* raw;
    QLineEdit* reading;
    QCheckBox* studentT;
    QPushButton* apply;
    QLabel* message;
    QLineEdit* inverse;
    QLabel* inverseResult;
};
UncertaintyTab BuildUncertaintyTab();

struct EvaluateRow {
    QBoxLayout* layout;
    QLineEdit* field;
    QCheckBox* extrapolate;
    QLabel* result;
};
EvaluateRow BuildEvaluateRow();

struct ButtonRow {
    QBoxLayout* layout;
    QPushButton* savePlots;
    QPushButton* exportButton;
    QPushButton* print;
    QPushButton* certificate;  // enabled with a report
    QPushButton* close;
};
ButtonRow BuildButtonRow();

// Rows of text into a table; columns sized to their contents.
void FillTable(QTableWidget& table, const std::vector<std::vector<std::string>>& rows);

// A table exactly as tall as its header and rows, so its page never scrolls inside it.
void FitTableHeight(QTableWidget& table);

}  // namespace vemtra
