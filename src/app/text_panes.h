// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two text panes and the conversions between their text and 8-bit documents.
#include <QPlainTextEdit>
#include <functional>
#include <vector>

#include "core/input_document.h"
#include "core/text.h"

class QTextDocument;

namespace vemtra {

// The editor: Shift+Enter breaks a line as Enter does (Qt would put in a line separator,
// which is no line end in a file or for the calculation run). Typing or pasting that would take
// the text past the editor's capacity, counted as the file a save writes, is refused, so the
// editor never holds a document that Open could not load again.
class EditorPane : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit EditorPane(QWidget* parent);

    // Told when an insertion is refused for the capacity.
    void SetCapacityRefusal(std::function<void()> refuse) { refuse_ = std::move(refuse); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    // Whether replacing the selection by inserted still fits; tells the refusal if not.
    bool Fits(const QString& inserted);

    std::function<void()> refuse_;
};

// The text a pane shows for a document: one block per line, an empty last block after a
// final line break.
QString PaneTextOf(const DocumentText& document);

// The document a pane holds. A character an 8-bit file cannot store throws PlatformError
// naming it and its line.
DocumentText DocumentOf(const QTextDocument& pane);

// Lines of a pane, the empty block after a final line break not counted.
int PaneLineCount(const QTextDocument& pane);

// Appends whole lines at the end of the pane in a single edit, one block per line, as
// appendPlainText would line by line (an empty pane holds no line).
void AppendPaneLines(QPlainTextEdit& pane, const std::vector<Text>& lines);

}  // namespace vemtra
