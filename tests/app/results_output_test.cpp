#include "app/results_output.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>
#include <vector>

#include "app/dialogs.h"
#include "app/qt_page_canvas.h"
#include "core/platform_error.h"
#include "test_files.h"

namespace vemtra {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Answers the save dialog with saveAnswer, and the print dialog by printing to pdfPath as a
// PDF (cancelled when pdfPath is empty). Any other box is a fault here.
class FakeDialogs : public Dialogs {
  public:
    std::optional<QString> saveAnswer;
    std::vector<FileDialogSettings> saveDialogs;
    bool hasDefaultPrinter = true;
    QString pdfPath;
    int printDialogs = 0;

    bool Confirm(const QString& question) override {
        ADD_FAILURE() << "question " << question.toStdString();
        return false;
    }
    void Message(const QString& text) override {
        ADD_FAILURE() << "message " << text.toStdString();
    }
    void Error(const QString& text) override {
        ADD_FAILURE() << "error box " << text.toStdString();
    }
    std::optional<QString> OpenFile(const FileDialogSettings&) override {
        ADD_FAILURE() << "open dialog";
        return std::nullopt;
    }
    std::optional<QString> SaveFile(const FileDialogSettings& settings) override {
        saveDialogs.push_back(settings);
        return saveAnswer;
    }
    bool HasDefaultPrinter() override { return hasDefaultPrinter; }
    bool RunPrintDialog(QPrinter& printer) override {
        ++printDialogs;
        if (pdfPath.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
};

QByteArray Fixture(const char* name) {
    return ReadBytes(QStringLiteral(VEMTRA_FIXTURES "/conformance/expected/") + name);
}

// The pane as the calculation run leaves it: each line appended on its own.
void Append(QPlainTextEdit& pane, const QByteArray& fileBytes) {
    QList<QByteArray> lines = fileBytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        pane.appendPlainText(QString::fromLatin1(line));
    }
}

// pdftotext's reading of a PDF: pages of lines, blanks at line ends dropped.
std::vector<QStringList> PdfPages(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", "-fixed", "7.2", pdf, "-"});
    EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext did not run";
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.back().isEmpty()) pages.pop_back();
    std::vector<QStringList> result;
    for (const QString& page : pages) {
        QStringList lines = page.split('\n');
        for (QString& line : lines) line.remove(QRegularExpression("\\s+$"));
        result.push_back(lines);
    }
    return result;
}

class ResultsOutputTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QPlainTextEdit pane_;
    FakeDialogs dialogs_;
};

TEST_F(ResultsOutputTest, Experiment) {
    Append(pane_, Fixture("c025.out"));
    pane_.appendPlainText(QString(150, 'w') + "\tx");
    dialogs_.pdfPath = Path("out.pdf");
    PrintResults(pane_, dialogs_);
    for (const auto& page : PdfPages(dialogs_.pdfPath)) {
        printf("=== page %d lines\n", int(page.size()));
        for (const auto& l : page) printf("|%s|\n", qPrintable(l));
    }
}

}  // namespace
}  // namespace vemtra
