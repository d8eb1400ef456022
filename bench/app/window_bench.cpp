// SPDX-License-Identifier: GPL-3.0-or-later
// The window's speed, offscreen: the whole process from its start to the first shown window,
// "calculate" on the largest input (6145 data lines, 5th order) from the click to the report
// in the results pane, and Open of a 1 MB input file and of one at the editor's capacity.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/calib_form.h"
#include "app/qt_dialogs.h"
#include "app/text_panes.h"
#include "core/input_document.h"

namespace {

using vemtra::TCalib_Form;

QString self;

// Data lines, count of them or as many as fit in size bytes; a file of size bytes is padded
// with a comment line to exactly that size.
QByteArray DataText(std::size_t size, int count) {
    QByteArray text = "; generated\r\n";
    for (int i = 0; count == 0 || i < count; ++i) {
        const int raw = 1000 + (i % 60000);
        const QByteArray line =
            QByteArray::number(raw) + ' ' + QByteArray::number(raw * 0.0025 - 3.5, 'f', 6) + "\r\n";
        if (count == 0 && static_cast<std::size_t>(text.size() + line.size()) + 4 > size) break;
        text += line;
    }
    if (count == 0) text += ';' + QByteArray(size - text.size() - 3, '-') + "\r\n";
    return text;
}

void WaitUntilShown(TCalib_Form& form) {
    while (form.windowHandle() == nullptr || !form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The child process: starts as vemtra does and reports when the window is shown.
int StartUpChild(int argc, char** argv) {
    QApplication application(argc, argv);
    vemtra::QtDialogs dialogs("Vemtra");
    TCalib_Form form(dialogs, {});
    form.ShowAtStartUp();
    WaitUntilShown(form);
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return 0;
}

void BM_StartToFirstShownWindow(benchmark::State& state) {
    for (auto _ : state) {
        QProcess child;
        child.start(self, {"--startup-child"});
        child.waitForReadyRead(10000);
        const bool shown = child.readAll().startsWith("shown");
        state.PauseTiming();
        child.waitForFinished(10000);
        if (!shown) state.SkipWithError("the child did not show its window");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_CalculateLargestInput(benchmark::State& state) {
    NoDialogs dialogs;
    TCalib_Form form(dialogs, {});
    form.ShowAtStartUp();
    WaitUntilShown(form);
    auto* results = form.findChild<QPlainTextEdit*>("Memo_out");
    form.findChild<QPlainTextEdit*>("rawdataMemo")
        ->setPlainText(QString::fromLatin1(DataText(SIZE_MAX, 6145)));
    form.findChild<QComboBox*>("OrderComboBox1")->setCurrentIndex(4);
    for (auto _ : state) {
        form.findChild<QPushButton*>("calc_btn")->click();
        QCoreApplication::processEvents();  // the pane lays out and paints the new text
        state.PauseTiming();
        if (results->document()->blockCount() < 6145) state.SkipWithError("no report");
        results->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CalculateLargestInput)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open of the command-line file: no dialog, the file loaded into the editor and shown.
void BM_OpenInputFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.CID");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(DataText(static_cast<std::size_t>(state.range(0)), 0));
    file.close();
    NoDialogs dialogs;
    TCalib_Form form(dialogs, {path});
    form.ShowAtStartUp();
    WaitUntilShown(form);
    QAction* open = form.findChild<QAction*>("Open1");
    for (auto _ : state) {
        open->trigger();
        QCoreApplication::processEvents();
    }
    state.counters["lines"] =
        vemtra::PaneLineCount(*form.findChild<QPlainTextEdit*>("rawdataMemo")->document());
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_OpenInputFile)
    ->Arg(1 << 20)
    ->Arg(static_cast<int64_t>(vemtra::kEditorCapacity))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc > 1 && std::strcmp(argv[1], "--startup-child") == 0) return StartUpChild(argc, argv);
    QApplication application(argc, argv);
    self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
