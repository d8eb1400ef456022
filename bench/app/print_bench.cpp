// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the longest report the window can hold: 6145 table rows, about 120 pages, to a
// PDF printer. Run offscreen: QT_QPA_PLATFORM=offscreen print_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>

#include "app/dialogs.h"
#include "app/results_output.h"

namespace {

constexpr int kRows = 6145;

class PdfDialogs : public vemtra::Dialogs {
  public:
    explicit PdfDialogs(QString path) : path_(std::move(path)) {}
    bool Confirm(const QString&) override { return false; }
    void Message(const QString&) override {}
    void Error(const QString&) override {}
    std::optional<QString> OpenFile(const vemtra::FileDialogSettings&) override { return {}; }
    std::optional<QString> SaveFile(const vemtra::FileDialogSettings&) override { return {}; }
    bool HasDefaultPrinter() override { return true; }
    bool RunPrintDialog(QPrinter& printer) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        return true;
    }
    void PrintPreview(QPrinter&, const QString&, const std::function<void(QPrinter&)>&) override {}

  private:
    QString path_;
};

QString LongReport() {
    QStringList lines = {" ***  Tovrenik's Skorvel Vemtra 1.5 ***",
                         " ",
                         "",
                         "   Offset :  no offset (0)",
                         "",
                         "   A[0] = -3.53185412E+3",
                         "   A[1] = +4.91219452E-1",
                         "",
                         "Line     Rawdata      Reference     Calculated     Difference",
                         QString(62, '-')};
    for (int i = 1; i <= kRows; ++i) {
        const double reference = -40.0 + i * 0.0312345;
        lines << QString::asprintf("%4d:  %12d  %+12.6f  %+12.6f     %+.6f", i, 20000 + i * 2,
                                   reference, reference + 0.0123, 0.0123 - (i % 7) * 0.004);
    }
    lines << ""
          << "   Standard deviation : 2.004142E-02"
          << "";
    return lines.join('\n');
}

void BM_PrintLongReport(benchmark::State& state) {
    QTemporaryDir dir;
    QPlainTextEdit pane;
    pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.setPlainText(LongReport());
    PdfDialogs dialogs(dir.filePath("report.pdf"));
    for (auto _ : state) vemtra::PrintResults(pane, dialogs);
    state.counters["pdf_bytes"] = static_cast<double>(QFileInfo(dir.filePath("report.pdf")).size());
}
BENCHMARK(BM_PrintLongReport)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
