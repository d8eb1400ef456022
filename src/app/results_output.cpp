#include "app/results_output.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/qt_page_canvas.h"
#include "app/qt_text.h"
#include "core/document_file.h"
#include "core/platform_error.h"
#include "core/text.h"
#include "core/text_output.h"

namespace vemtra {

namespace {

constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";

// The pane's lines, one per block; an empty document holds no line at all.
std::vector<QString> PaneLines(const QPlainTextEdit& pane) {
    std::vector<QString> lines;
    const QTextDocument& document = *pane.document();
    if (document.isEmpty()) return lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.push_back(block.text());
    return lines;
}

// The lines as the pane shows them: a wrapping pane breaks a block into several lines.
std::vector<QString> ShownLines(const QPlainTextEdit& pane) {
    if (pane.lineWrapMode() == QPlainTextEdit::NoWrap) return PaneLines(pane);
    std::vector<QString> lines;
    const QTextDocument& document = *pane.document();
    if (document.isEmpty()) return lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Blocks scrolled out of view may not be laid out yet; asking for the box lays them out.
        document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        if (layout == nullptr || layout->lineCount() == 0) {
            lines.push_back(text);
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.push_back(text.mid(line.textStart(), line.textLength()));
        }
    }
    return lines;
}

// Every line followed by CR LF, one byte per character. Refused before anything is written
// when a character has no 8-bit code: a "?" in the file would change the report.
std::string ResultsFileBytes(const std::vector<QString>& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const std::optional<WideCharacter> wide = AppendLatin1(bytes, TextViewOf(lines[i]))) {
            throw PlatformError("Cannot write to file: the character U+" +
                                CharacterCode(wide->code) + " in line #" + std::to_string(i) +
                                " has no place in an 8-bit file");
        }
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace

void WriteResultsToFile(const QPlainTextEdit& pane, Dialogs& dialogs, QString& proposedName) {
    FileDialogSettings settings;
    settings.filter = QStringLiteral("Text files (*.TXT)");
    settings.defaultSuffix = QStringLiteral("TXT");
    settings.fileName = proposedName;
    settings.overwritePrompt = true;
    const std::optional<QString> chosen = dialogs.SaveFile(settings);
    if (!chosen) return;
    proposedName = *chosen;
    const std::string bytes = ResultsFileBytes(PaneLines(pane));
    WriteFileSafely(QFile::encodeName(*chosen).toStdString(), bytes);
}

void PrintResults(const QPlainTextEdit& pane, Dialogs& dialogs) {
    if (!dialogs.HasDefaultPrinter()) throw PlatformError(kNoDefaultPrinter);
    QPrinter printer(QPrinter::HighResolution);
    if (!dialogs.RunPrintDialog(printer)) return;
    printer.setDocName(QString());
    const std::vector<QString> lines = ShownLines(pane);

    QtPageCanvas canvas(printer);
    PrinterTextOutput output(canvas);
    CheckIoResult(output.Open());
    canvas.SetFont(pane.font(), pane.palette().color(QPalette::Active, QPalette::Text));
    for (const QString& line : lines) CheckIoResult(output.WriteLine(TextViewOf(line)));
    CheckIoResult(output.Close());
}

}  // namespace vemtra
