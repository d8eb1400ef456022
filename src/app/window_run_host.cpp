#include "app/window_run_host.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "app/dialogs.h"
#include "app/qt_text.h"
#include "app/text_panes.h"
#include "core/input_document.h"

namespace vemtra {

int WindowRunHost::EditorLineCount() const {
    return PaneLineCount(*c_.editor.document());
}

Text WindowRunHost::EditorLine(int index) const {
    if (index < 0 || index >= EditorLineCount()) return {};
    const QString text = c_.editor.document()->findBlockByNumber(index).text();
    return Text(TextViewOf(text).substr(0, kEditorLineReadLimit));
}

int WindowRunHost::OrderIndex() const {
    return c_.orderList.currentIndex();
}

void WindowRunHost::SelectOrder(int index) {
    c_.orderList.setCurrentIndex(index);
}

bool WindowRunHost::OffsetChecked() const {
    return c_.offset.isChecked();
}

void WindowRunHost::AppendResultLines(const std::vector<Text>& lines) {
    AppendPaneLines(c_.results, lines);
}

void WindowRunHost::ClearResults() {
    c_.results.clear();
}

void WindowRunHost::SetResultsWordWrap(bool wrap) {
    c_.results.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    c_.results.setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void WindowRunHost::EnableResultsMenu() {
    c_.resultsMenu.setEnabled(true);
}

void WindowRunHost::ShowMessage(TextView message) {
    dialogs_.Message(QStringOf(message));
}

}  // namespace vemtra
