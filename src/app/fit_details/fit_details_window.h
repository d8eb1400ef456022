// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Fit details" window: the calibration curve, the residuals, the evidence, the
// comparison of orders, the known uncertainties of the points with the inverse use of the
// curve, a field that evaluates a new raw reading, and the exports. One
// instance at a time, not modal; it follows every run of the main window through Refresh.
// The window wires its parts (fit_details_tabs.h) to the routines that fill them; its controls
// are private and found by their object names.
#include <QWidget>
#include <functional>
#include <optional>

#include "app/certificate_dialog.h"
#include "app/fit_details/fit_details_tabs.h"
#include "app/fit_details/fit_plot_data.h"
#include "app/fit_details/fit_source.h"
#include "app/fit_details/uncertainty_choice.h"
#include "core/fit_evidence.h"
#include "core/known_uncertainty.h"
#include "core/reading_curve.h"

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
    // The fit with the known uncertainties applied; none when none are (or they were refused).
    const std::optional<KnownUncertaintyFit>& knownFit() const { return known_; }

  public slots:
    // Reads the source's last run again and shows it; a hidden window does so when shown.
    void Refresh();
    // The commands; errors go to the error box.
    void UseSelectedOrder();
    void SavePlots();
    void ExportDetails();
    void PrintDetails();
    // The certificate dialog for the last run, with the applied known uncertainties.
    void MakeCertificate();
    // Shows point index (into plotData().points) and selects its line in the editor.
    void ChoosePoint(int index);
    // Reads the Uncertainties part and fits again with it; a refusal is said in the part and
    // leaves the fit without known uncertainties.
    void ApplyUncertainties();
    void ChooseUncertaintyFile();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Connect();
    void ShowCharts();
    void FollowPoints(QChart& chart, bool residual);
    void ShowEvidence();
    void ShowOrders();
    // The order of every row of the order table.
    std::vector<int> RowOrders() const;
    void ShowEvaluation();
    void ShowInverse();
    void ShowReferenceKind();
    // The fit with the applied uncertainties on the run's points, the curve of the readings and
    // bands, and the plot data.
    void FitKnown();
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
    UncertaintyTab uncertainty_;
    EvaluateRow evaluate_;
    ButtonRow buttons_;

    std::optional<RunResult> run_;
    std::optional<FitEvidence> evidence_;
    QString evidenceError_;
    QString inputPath_;
    FitPlotData data_;
    QuantityUnits units_;
    UncertaintyChoice choice_;  // as last applied
    QString choiceRefusal_;     // why the fit has no known uncertainties although some were given
    std::optional<KnownUncertaintyFit> known_;
    ReadingCurve readingCurve_;
    QString plotExtension_ = "png";
    QString exportExtension_ = "json";
    CertificateChoice certificateChoice_;  // the files last chosen in the certificate dialog
    bool stale_ = true;                    // a run finished while the window was hidden
};

}  // namespace vemtra
