// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results_output.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/qt_page_canvas.h"
#include "app/safe_write.h"
#include "core/platform_error.h"
#include "core/text.h"
#include "core/text_output.h"

namespace vemtra {

namespace {

constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";

TextView View(const QString& s) {
    return TextView(reinterpret_cast<const char16_t*>(s.utf16()),
                    static_cast<std::size_t>(s.size()));
}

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

// The code of the first character of text that 8 bits cannot hold, as "0394".
QString FirstWideCharacter(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (c > 0xFF) return QString::number(c, 16).toUpper().rightJustified(4, u'0');
    }
    return {};
}

// Every line followed by CR LF, one byte per character. Refused before anything is written
// when a character has no 8-bit code: a "?" in the file would change the report.
QByteArray ResultsFileBytes(const std::vector<QString>& lines) {
    std::string bytes;
    std::string line8;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!NarrowLatin1(View(lines[i]), line8)) {
            throw PlatformError(QStringLiteral("Cannot write to file: the character U+%1 in line "
                                               "#%2 has no place in an 8-bit file")
                                    .arg(FirstWideCharacter(lines[i]))
                                    .arg(i)
                                    .toStdString());
        }
        bytes += line8;
        bytes += "\r\n";
    }
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
    WriteFileSafely(*chosen, ResultsFileBytes(PaneLines(pane)));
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
    for (const QString& line : lines) CheckIoResult(output.WriteLine(View(line)));
    CheckIoResult(output.Close());
}

}  // namespace vemtra
