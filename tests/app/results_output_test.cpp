// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results_output.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/calib_form.h"
#include "app/dialogs.h"
#include "app/qt_page_canvas.h"
#include "core/platform_error.h"
#include "test_files.h"

QT_BEGIN_NAMESPACE
// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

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

// Raises what the call throws, or fails the test when it throws nothing.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const PlatformError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

// ---- Write to file

struct FileCase {
    const char* name;
    std::function<void(QPlainTextEdit&)> fill;
    QByteArray expected;
};

class WriteToFileTest : public ResultsOutputTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(WriteToFileTest, WritesThePaneLinesWithCrLf) {
    GetParam().fill(pane_);
    QString proposed = Path("old proposal.TXT");
    WriteBytes(Path("out.TXT"), "an older, longer file that is replaced as a whole\r\n");
    dialogs_.saveAnswer = Path("out.TXT");
    WriteResultsToFile(pane_, dialogs_, proposed);

    EXPECT_EQ(ReadBytes(Path("out.TXT")), GetParam().expected);
    EXPECT_EQ(proposed, Path("out.TXT"));
    ASSERT_EQ(dialogs_.saveDialogs.size(), 1u);
    const FileDialogSettings& settings = dialogs_.saveDialogs[0];
    EXPECT_EQ(settings.fileName, Path("old proposal.TXT"));
    EXPECT_EQ(settings.filter, "Text files (*.TXT)");
    EXPECT_EQ(settings.defaultSuffix, "TXT");
    EXPECT_TRUE(settings.overwritePrompt);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, WriteToFileTest,
    ::testing::Values(
        FileCase{"TwoReportsInOrder",
                 [](QPlainTextEdit& pane) {
                     Append(pane, Fixture("c005.out"));
                     Append(pane, Fixture("c045.out"));
                 },
                 Fixture("c005.out") + Fixture("c045.out")},
        // The pane wraps the input-error line on screen; the file holds it as one line.
        FileCase{"InputErrorLineInAWrappingPane",
                 [](QPlainTextEdit& pane) {
                     pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
                     pane.resize(150, 200);
                     pane.show();
                     Append(pane, Fixture("c050.out"));
                 },
                 Fixture("c050.out")},
        FileCase{"EightBitCharactersTabsAndEmptyLines",
                 [](QPlainTextEdit& pane) {
                     pane.appendPlainText(
                         QString::fromUtf8("; 25 \u00b0C\t\u00d8 5\u00a0mm \u00ff"));
                     pane.appendPlainText(" ");
                     pane.appendPlainText("");
                     pane.appendPlainText("end");
                 },
                 QByteArray("; 25 \xb0"
                            "C\t\xd8 5\xa0mm \xff\r\n \r\n\r\nend\r\n")},
        FileCase{"EmptyPane", [](QPlainTextEdit&) {}, QByteArray("")}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST_F(ResultsOutputTest, CancelledSaveDialogWritesNothing) {
    Append(pane_, Fixture("c005.out"));
    QString proposed = "input.TXT";
    WriteResultsToFile(pane_, dialogs_, proposed);
    EXPECT_EQ(proposed, "input.TXT");
    EXPECT_EQ(dialogs_.saveDialogs.size(), 1u);
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

// A character beyond 8 bits is refused before anything is written: no "?" in the file, and
// the old file stays as it was.
TEST_F(ResultsOutputTest, CharacterBeyondEightBitsLeavesTheOldFile) {
    Append(pane_, Fixture("c005.out"));
    pane_.appendPlainText(QString::fromUtf8("; drift \u0394T \U0001F600"));
    WriteBytes(Path("out.TXT"), "old\r\n");
    dialogs_.saveAnswer = Path("out.TXT");
    QString proposed;
    const std::string error = ErrorOf([&] { WriteResultsToFile(pane_, dialogs_, proposed); });
    EXPECT_EQ(
        error,
        "Cannot write to file: the character U+0394 in line #22 has no place in an 8-bit file");
    EXPECT_EQ(ReadBytes(Path("out.TXT")), "old\r\n");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"out.TXT"});
}

TEST_F(ResultsOutputTest, FullDiskLeavesTheOldFile) {
    testing::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    for (int i = 0; i < 10; ++i) Append(pane_, Fixture("c025.out"));  // 80 KB
    WriteBytes(disk.path("out.TXT"), "old\r\n");
    dialogs_.saveAnswer = disk.path("out.TXT");
    QString proposed;
    EXPECT_EQ(ErrorOf([&] { WriteResultsToFile(pane_, dialogs_, proposed); }),
              "Stream write error");
    EXPECT_EQ(ReadBytes(disk.path("out.TXT")), "old\r\n");
}

TEST_F(ResultsOutputTest, MissingFolderCannotBeCreated) {
    Append(pane_, Fixture("c005.out"));
    dialogs_.saveAnswer = Path("no such folder/out.TXT");
    QString proposed;
    EXPECT_EQ(ErrorOf([&] { WriteResultsToFile(pane_, dialogs_, proposed); }),
              "Cannot create file " + Path("no such folder/out.TXT").toStdString());
}

// ---- Print

// 12 points at the PDF printer's 1200 dpi, and Courier New's advance of 1229/2048 em.
constexpr int kPixelSize = 200;
constexpr double kAdvance = kPixelSize * 1229.0 / 2048.0;
// pdftotext -fixed 7.2 puts one 12-point Courier character in each column; the printable
// area starts this many columns from the paper's edge.
int MarginColumns(const QPrinter& printer) {
    return static_cast<int>(printer.pageLayout().paintRectPoints().left() / 7.2);
}

// The printed lines of every page, without the margin's columns.
std::vector<QStringList> PrintedPages(const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const int margin = MarginColumns(printer);
    std::vector<QStringList> pages = PdfPages(pdf);
    for (QStringList& page : pages) {
        for (QString& line : page) {
            EXPECT_TRUE(line.left(margin).trimmed().isEmpty()) << line.toStdString();
            line = line.mid(margin);
        }
        while (!page.isEmpty() && page.back().isEmpty()) page.pop_back();
    }
    return pages;
}

QStringList PaneLines(const QPlainTextEdit& pane) {
    QStringList lines;
    for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
}

QStringList Joined(const std::vector<QStringList>& pages) {
    QStringList all;
    for (const QStringList& page : pages) all += page;
    return all;
}

// What pdftotext can show of the pane's lines: no blanks at line ends, no empty last lines.
QStringList RightTrimmed(QStringList lines) {
    for (QString& line : lines) line.remove(QRegularExpression("\\s+$"));
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

TEST_F(ResultsOutputTest, PrintsEveryLineInOrderAcrossPages) {
    Append(pane_, Fixture("c025.out"));
    Append(pane_, Fixture("c005.out"));
    dialogs_.pdfPath = Path("report.pdf");
    PrintResults(pane_, dialogs_);

    const std::vector<QStringList> pages = PrintedPages(dialogs_.pdfPath);
    EXPECT_EQ(pages.size(), 3u);
    EXPECT_EQ(Joined(pages), RightTrimmed(PaneLines(pane_)));
}

// Lines with text are one cell + 2 apart; a page takes lines until y passes its height less
// two line heights.
TEST_F(ResultsOutputTest, PageBreaksFollowTheLineHeight) {
    const int rows = 130;
    for (int i = 1; i <= rows; ++i) pane_.appendPlainText(QString("%1: row").arg(i, 4));
    dialogs_.pdfPath = Path("rows.pdf");
    PrintResults(pane_, dialogs_);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QFont font("Courier new");
    font.setPixelSize(kPixelSize);
    const int lineHeight = QFontMetrics(font, &printer).height() + 2;
    const int perPage = (printer.height() - 2 * lineHeight) / lineHeight + 1;
    ASSERT_GT(perPage, 40);

    const std::vector<QStringList> pages = PrintedPages(dialogs_.pdfPath);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>((rows + perPage - 1) / perPage));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int first = static_cast<int>(p) * perPage + 1;
        EXPECT_EQ(pages[p].front(), QString("%1: row").arg(first, 4)) << "page " << p;
        EXPECT_EQ(pages[p].size(), std::min(perPage, rows - first + 1)) << "page " << p;
    }
    EXPECT_EQ(Joined(pages), RightTrimmed(PaneLines(pane_)));
}

// A line wider than the page goes on from the left edge at the character that no longer fits,
// over pages; even beyond 4096 characters nothing is lost. A tab goes to the next stop of 8
// characters.
TEST_F(ResultsOutputTest, WideLineBreaksAtThePageEdge) {
    QString wide;
    for (int i = 0; i < 5000; ++i) wide += QChar('0' + i % 10);
    pane_.appendPlainText(wide);
    pane_.appendPlainText("ab\tcd");
    dialogs_.pdfPath = Path("wide.pdf");
    PrintResults(pane_, dialogs_);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const int perLine = static_cast<int>(printer.width() / kAdvance);
    ASSERT_LT(perLine, 125);
    QStringList expected;
    for (int i = 0; i < wide.size(); i += perLine) expected << wide.mid(i, perLine);
    expected << "ab      cd";
    EXPECT_EQ(Joined(PrintedPages(dialogs_.pdfPath)), expected);
}

// The input-error line prints as the wrapping pane shows it: one printed line per screen line.
TEST_F(ResultsOutputTest, WrappedPanePrintsItsScreenLines) {
    pane_.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    pane_.resize(180, 300);
    pane_.show();
    Append(pane_, Fixture("c050.out"));
    const QString message = PaneLines(pane_).join("");
    dialogs_.pdfPath = Path("wrapped.pdf");
    PrintResults(pane_, dialogs_);

    const QStringList printed = Joined(PrintedPages(dialogs_.pdfPath));
    ASSERT_GT(printed.size(), 2);
    EXPECT_EQ(printed.join(" "), message.trimmed());
    const QFontMetricsF metrics(pane_.font());
    for (const QString& line : printed)
        EXPECT_LE(metrics.horizontalAdvance(line), pane_.viewport()->width()) << line.toStdString();

    pane_.setLineWrapMode(QPlainTextEdit::NoWrap);
    PrintResults(pane_, dialogs_);
    EXPECT_EQ(Joined(PrintedPages(dialogs_.pdfPath)), QStringList{message.trimmed()});
}

TEST_F(ResultsOutputTest, PrintFontIsCourierNewAtTwelvePoints) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("font.pdf"));
    ASSERT_EQ(printer.resolution(), 1200);
    QtPageCanvas canvas(printer);
    canvas.BeginJob();
    QFont paneFont("Liberation Sans", 9);
    paneFont.setItalic(true);
    canvas.SetFont(paneFont, Qt::black);

    const QFont font = canvas.Font();
    const QFontInfo info(font);
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
    EXPECT_TRUE(info.italic());
    EXPECT_EQ(font.pixelSize(), kPixelSize);
    // Whole runs keep the fractional advance: 100 characters are 100 advances wide.
    EXPECT_NEAR(canvas.TextWidth(std::u16string(100, u'0')), 100 * kAdvance, 1.0);
    EXPECT_NEAR(canvas.TextWidth(u"Wi.;"), 4 * kAdvance, 1.0);
    EXPECT_EQ(canvas.AverageCharacterWidth(), 120);
    canvas.EndJob();
}

TEST_F(ResultsOutputTest, NoDefaultPrinterStopsBeforeTheDialog) {
    Append(pane_, Fixture("c005.out"));
    dialogs_.hasDefaultPrinter = false;
    dialogs_.pdfPath = Path("never.pdf");
    EXPECT_EQ(ErrorOf([&] { PrintResults(pane_, dialogs_); }),
              "There is no default printer currently selected");
    EXPECT_EQ(dialogs_.printDialogs, 0);
    EXPECT_FALSE(QFile::exists(dialogs_.pdfPath));
}

TEST_F(ResultsOutputTest, CancelledPrintDialogPrintsNothing) {
    Append(pane_, Fixture("c005.out"));
    PrintResults(pane_, dialogs_);
    EXPECT_EQ(dialogs_.printDialogs, 1);
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(ResultsOutputTest, PrinterThatCannotBeDrawnOnIsNotValid) {
    Append(pane_, Fixture("c005.out"));
    dialogs_.pdfPath = Path("no such folder/out.pdf");
    EXPECT_EQ(ErrorOf([&] { PrintResults(pane_, dialogs_); }), "Printer selected is not valid");
    dialogs_.pdfPath = Path("out.pdf");
    PrintResults(pane_, dialogs_);
    EXPECT_TRUE(QFile::exists(dialogs_.pdfPath));
}

TEST_F(ResultsOutputTest, SecondJobWhilePrintingIsRefused) {
    Append(pane_, Fixture("c005.out"));
    QPrinter busy(QPrinter::HighResolution);
    busy.setOutputFormat(QPrinter::PdfFormat);
    busy.setOutputFileName(Path("busy.pdf"));
    auto running = std::make_unique<QtPageCanvas>(busy);
    running->BeginJob();

    dialogs_.pdfPath = Path("second.pdf");
    EXPECT_EQ(ErrorOf([&] { PrintResults(pane_, dialogs_); }), "Printing in progress");
    EXPECT_EQ(dialogs_.printDialogs, 1);
    EXPECT_FALSE(QFile::exists(dialogs_.pdfPath));

    running.reset();  // an abandoned job ends with its canvas
    PrintResults(pane_, dialogs_);
    EXPECT_EQ(Joined(PrintedPages(dialogs_.pdfPath)), RightTrimmed(PaneLines(pane_)));
}

// Both commands from the Results menu of the window, after a run on an opened input file.
TEST_F(ResultsOutputTest, ResultsMenuOfTheWindow) {
    const QString input = Path("c005.CID");
    QFile::copy(VEMTRA_FIXTURES "/conformance/cases/c005.CID", input);
    TCalib_Form form(dialogs_, {input});
    form.ShowAtStartUp();
    form.OrderComboBox1->setCurrentIndex(4);
    form.calc_btn->click();
    ASSERT_TRUE(form.Results1->menuAction()->isEnabled());

    dialogs_.saveAnswer = Path("results.TXT");
    form.Writetofile1->trigger();
    ASSERT_EQ(dialogs_.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs_.saveDialogs[0].fileName, Path("c005.TXT"));
    EXPECT_EQ(ReadBytes(Path("results.TXT")), Fixture("c005.out"));

    dialogs_.pdfPath = Path("results.pdf");
    form.Print1->trigger();
    EXPECT_EQ(Joined(PrintedPages(dialogs_.pdfPath)), RightTrimmed(PaneLines(*form.Memo_out)));
    EXPECT_EQ(PaneLines(*form.Memo_out).size(), 22);
}

}  // namespace
}  // namespace vemtra
