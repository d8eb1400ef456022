// SPDX-License-Identifier: GPL-3.0-or-later
// The "Fit details" window's speed on the largest input (6145 data lines, 5th order),
// offscreen: from "calculate" to the open details window updated and painted, the details
// window's share of it alone, opening the window, and exporting both plots to SVG.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#include <cstdint>

#include "app/calib_form.h"
#include "app/dialogs.h"
#include "app/fit_details/fit_details_window.h"
#include "app/fit_details/fit_export.h"

namespace {

using vemtra::FitDetailsWindow;
using vemtra::TCalib_Form;

class NoDialogs : public vemtra::Dialogs {
  public:
    bool Confirm(const QString&) override { return false; }
    void Message(const QString&) override {}
    void Error(const QString&) override {}
    std::optional<QString> OpenFile(const vemtra::FileDialogSettings&) override { return {}; }
    std::optional<QString> SaveFile(const vemtra::FileDialogSettings&) override { return {}; }
    bool HasDefaultPrinter() override { return false; }
    bool RunPrintDialog(QPrinter&) override { return false; }
    void PrintPreview(QPrinter&, const QString&, const std::function<void(QPrinter&)>&) override {}
};

// 6145 readings of a 16-bit converter with a slightly curved response and some scatter.
QString LargestInput() {
    QString text = "; 6145 points\n";
    for (int i = 0; i < 6145; ++i) {
        const int raw = 1000 + 10 * i;
        const double x = raw;
        text +=
            QString::number(raw) + ' ' +
            QString::number(-40 + x * 0.0025 + x * x * 1e-9 + ((i * 37) % 11 - 5) * 2e-4, 'f', 5) +
            '\n';
    }
    return text;
}

void WaitUntilExposed(QWidget& widget) {
    while (widget.windowHandle() == nullptr || !widget.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The main window with the largest input calculated once at 5th order.
struct Calculated {
    NoDialogs dialogs;
    TCalib_Form form{dialogs, {}};
    QPushButton* calculate = nullptr;
    Calculated() {
        form.ShowAtStartUp();
        WaitUntilExposed(form);
        form.findChild<QPlainTextEdit*>("rawdataMemo")->setPlainText(LargestInput());
        form.findChild<QComboBox*>("OrderComboBox1")->setCurrentIndex(4);
        calculate = form.findChild<QPushButton*>("calc_btn");
        calculate->click();
        QCoreApplication::processEvents();
    }
};

void BM_CalculateToDetailsUpdated(benchmark::State& state) {
    Calculated main;
    FitDetailsWindow* window = main.form.openFitDetails();
    WaitUntilExposed(*window);
    for (auto _ : state) {
        main.calculate->click();
        window->repaint();
        QCoreApplication::processEvents();
    }
    if (!window->hasReport() || window->plotData().points.size() != 6145)
        state.SkipWithError("the details show no report of 6145 points");
}
BENCHMARK(BM_CalculateToDetailsUpdated)->Unit(benchmark::kMillisecond)->UseRealTime();

// The details window's part alone: evidence, charts, tables and the repaint.
void BM_DetailsRefresh(benchmark::State& state) {
    Calculated main;
    FitDetailsWindow* window = main.form.openFitDetails();
    WaitUntilExposed(*window);
    for (auto _ : state) {
        window->Refresh();
        window->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_DetailsRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the menu item to the window shown with the last run's details.
void BM_OpenDetailsWindow(benchmark::State& state) {
    Calculated main;
    for (auto _ : state) {
        FitDetailsWindow* window = main.form.openFitDetails();
        WaitUntilExposed(*window);
        window->repaint();
        state.PauseTiming();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDetailsWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportBothPlotsToSvg(benchmark::State& state) {
    Calculated main;
    FitDetailsWindow* window = main.form.openFitDetails();
    std::int64_t bytes = 0;
    for (auto _ : state)
        bytes = vemtra::PlotBytes(window->plotData(), vemtra::PlotFormat::Svg, "bench").size();
    state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportBothPlotsToSvg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
