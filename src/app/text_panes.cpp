#include "app/text_panes.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/qt_text.h"
#include "core/platform_error.h"

namespace vemtra {

EditorPane::EditorPane(QWidget* parent) : QPlainTextEdit(parent) {}

namespace {

// The size a text takes in a file, where every line break is CR LF.
qsizetype FileSizeOf(const QString& text) {
    return text.size() + text.count(QChar('\n')) + text.count(QChar::ParagraphSeparator);
}

}  // namespace

bool EditorPane::Fits(const QString& inserted) {
    const QTextDocument& text = *document();
    const qsizetype current = (text.characterCount() - 1) + (text.blockCount() - 1);
    const qsizetype after =
        current - FileSizeOf(textCursor().selectedText()) + FileSizeOf(inserted);
    if (after <= static_cast<qsizetype>(kEditorCapacity)) return true;
    if (refuse_) refuse_();
    return false;
}

void EditorPane::insertFromMimeData(const QMimeData* source) {
    if (source->hasText() && !Fits(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void EditorPane::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keys that put text in (Enter included; Backspace and Delete only take it out).
    const bool inserts = enter || (!event->text().isEmpty() && event->text()[0].isPrint());
    if (inserts && !isReadOnly() && !Fits(enter ? QString('\n') : event->text())) {
        event->accept();
        return;
    }
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QString PaneTextOf(const DocumentText& document) {
    std::string bytes;
    std::size_t size = 0;
    for (const std::string& line : document.lines) size += line.size() + 1;
    bytes.reserve(size);
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        if (i > 0) bytes += '\n';
        bytes += document.lines[i];
    }
    if (document.endsWithLineBreak) bytes += '\n';
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

int PaneLineCount(const QTextDocument& pane) {
    const int blocks = pane.blockCount();
    return pane.lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

DocumentText DocumentOf(const QTextDocument& pane) {
    DocumentText document;
    const int count = PaneLineCount(pane);
    document.endsWithLineBreak = count < pane.blockCount() && pane.blockCount() > 1;
    document.lines.reserve(static_cast<std::size_t>(count));
    // Block texts, not toPlainText(), which turns a no-break space into a blank.
    QTextBlock block = pane.begin();
    for (int index = 0; index < count; ++index, block = block.next()) {
        const QString text = block.text();
        if (const std::optional<WideCharacter> wide =
                AppendLatin1(document.lines.emplace_back(), TextViewOf(text))) {
            throw PlatformError("Cannot save: the character U+" + CharacterCode(wide->code) +
                                " in line #" + std::to_string(index) +
                                " has no place in an 8-bit file");
        }
    }
    return document;
}

void AppendPaneLines(QPlainTextEdit& pane, const std::vector<Text>& lines) {
    if (lines.empty()) return;
    QTextDocument& document = *pane.document();
    qsizetype size = 1;
    for (const Text& line : lines) size += static_cast<qsizetype>(line.size()) + 1;
    QString text;
    text.reserve(size);
    // Each block is one line: the first appended line starts a new block unless the pane is
    // empty, as appendPlainText does line by line.
    const bool empty = document.isEmpty();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 || !empty) text.append(QChar('\n'));
        text.append(QStringViewOf(lines[i]));
    }
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    pane.moveCursor(QTextCursor::End);
}

}  // namespace vemtra
