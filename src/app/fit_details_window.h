// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Fit details" window: the calibration curve, the residuals, the evidence, the
// comparison of orders, and a field that evaluates a new raw reading. One instance at a time,
// not modal; it follows every run of the main window through Refresh.
#include <QWidget>
#include <functional>
#include <optional>

#include "app/fit_plot_data.h"
#include "app/fit_source.h"
#include "core/fit_evidence.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

class QChartView;

namespace vemtra {

class Dialogs;

class FitDetailsWindow : public QWidget {
    Q_OBJECT
  public:
    FitDetailsWindow(FitSource& source, Dialogs& dialogs, QWidget* parent = nullptr);

    // Shows the window brought up to date, raised and active.
    void Present();

    // What the window shows, for the tests and the benchmark.
    const std::optional<FitEvidence>& evidence() const { return evidence_; }
    const FitPlotData& plotData() const { return data_; }
    bool hasReport() const { return run_.has_value(); }

    // The controls, by role.
    QTabWidget* tabs;
    QLabel* status;  // the plain word when there is nothing to show
    QChartView* curveView;
    QChartView* residualView;
    QListWidget* outlierList;
    QLabel* pointInfo;
    QLabel* digitsWarning;
    QTableWidget* coefficientTable;
    QLabel* statistics;
    QTableWidget* orderTable;
    QPushButton* useOrderButton;
    QLineEdit* evaluateField;
    QLabel* evaluateResult;
    QPushButton* savePlotsButton;
    QPushButton* printButton;
    QPushButton* closeButton;

  public slots:
    // Reads the source's last run again and shows it; a hidden window does so when shown.
    void Refresh();
    // The commands; errors go to the error box.
    void UseSelectedOrder();
    void SavePlots();
    void PrintDetails();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void ShowCharts();
    void ShowEvidence();
    void ShowOrders();
    void ShowEvaluation();
    void ShowPoint(int index);
    int PointAt(const QPointF& value, bool residual) const;
    bool Guarded(const std::function<void()>& command);

    FitSource& source_;
    Dialogs& dialogs_;
    std::optional<RunResult> run_;
    std::optional<FitEvidence> evidence_;
    QString evidenceError_;
    FitPlotData data_;
    QString lastPlotName_;
    bool stale_ = true;  // a run finished while the window was hidden
};

// What the Evaluate field shows for text typed as a raw reading.
QString EvaluationText(const std::optional<FitEvidence>& evidence, const QString& typed);

}  // namespace vemtra
