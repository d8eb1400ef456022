// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Fit details" window: the calibration curve, the residuals, the evidence, the
// comparison of orders, a field that evaluates a new raw reading, and the exports. One
// instance at a time, not modal; it follows every run of the main window through Refresh.
// The window wires its parts (fit_details_tabs.h) to the routines that fill them; its controls
// are private and found by their object names.
#include <QWidget>
#include <functional>
#include <optional>

#include "app/fit_details/fit_details_tabs.h"
#include "app/fit_details/fit_plot_data.h"
#include "app/fit_details/fit_source.h"
#include "core/fit_evidence.h"

class QChart;
class QLabel;
class QPointF;
class QTabWidget;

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

  public slots:
    // Reads the source's last run again and shows it; a hidden window does so when shown.
    void Refresh();
    // The commands; errors go to the error box.
    void UseSelectedOrder();
    void SavePlots();
    void ExportDetails();
    void PrintDetails();
    // Shows point index (into plotData().points) and selects its line in the editor.
    void ChoosePoint(int index);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Connect();
    void ShowCharts();
    void FollowPoints(QChart& chart, bool residual);
    void ShowEvidence();
    void ShowOrders();
    void ShowEvaluation();
    void ShowPoint(int index);
    int PointAt(const QPointF& value, bool residual) const;
    // The save dialog suggesting "<input>-fit.<extension>"; the chosen name, or none.
    std::optional<QString> AskFileName(const QString& filter, const QString& extension);
    bool Guarded(const std::function<void()>& command);

    FitSource& source_;
    Dialogs& dialogs_;
    QLabel* status_;  // the plain word when there is nothing to show
    QTabWidget* tabs_;
    QChartView* curveView_;
    ResidualsTab residuals_;
    EvidenceTab evidenceTab_;
    OrdersTab orders_;
    EvaluateRow evaluate_;
    ButtonRow buttons_;

    std::optional<RunResult> run_;
    std::optional<FitEvidence> evidence_;
    QString evidenceError_;
    QString inputPath_;
    FitPlotData data_;
    QString plotExtension_ = "png";
    QString exportExtension_ = "json";
    bool stale_ = true;  // a run finished while the window was hidden
};

}  // namespace vemtra
