// SPDX-License-Identifier: GPL-3.0-or-later
// The editor never takes more text than Open could load back: pasting or typing past the
// capacity (counted as the saved file, CR LF per line break) is refused with the error box.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include "core/input_document.h"
#include "core/platform_error.h"
#include "form_fixture.h"

namespace vemtra::testing {
namespace {

class EditorCapacityTest : public FormTest {
  protected:
    // Fills the editor with text whose saved file would have exactly fileBytes: long lines
    // (few blocks keep this quick), then a last line without a break for the rest.
    void FillTo(qsizetype fileBytes) {
        const qsizetype lineChars = 4000, lineBytes = lineChars + 2;
        const qsizetype lines = fileBytes / lineBytes;
        QString text;
        text.reserve(fileBytes);
        for (qsizetype i = 0; i < lines; ++i) text += QString(lineChars, 'w') + '\n';
        text += QString(fileBytes - lines * lineBytes, 'r');
        form_->rawdataMemo->setPlainText(text);
        form_->rawdataMemo->moveCursor(QTextCursor::End);
    }
    qsizetype Room() const {
        const QTextDocument& text = *form_->rawdataMemo->document();
        return static_cast<qsizetype>(kEditorCapacity) -
               ((text.characterCount() - 1) + (text.blockCount() - 1));
    }
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        form_->rawdataMemo->paste();
    }
    void Key(Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(form_->rawdataMemo, &press);
    }
    QString Capacity() const { return QString("Error: ") + kTextExceedsMemoCapacity; }
};

TEST_F(EditorCapacityTest, PasteThatFitsIsTakenOneThatDoesNotIsRefused) {
    Start();
    FillTo(static_cast<qsizetype>(kEditorCapacity) - 20);
    ASSERT_EQ(Room(), 20);
    const qsizetype before = form_->rawdataMemo->document()->characterCount();

    Paste(QString(20, 'x'));  // exactly to the capacity
    EXPECT_EQ(form_->rawdataMemo->document()->characterCount(), before + 20);
    EXPECT_EQ(Room(), 0);
    EXPECT_TRUE(dialogs_.boxes.isEmpty());

    Paste("y");
    EXPECT_EQ(Room(), 0);
    EXPECT_EQ(dialogs_.boxes, QStringList{Capacity()});
}

TEST_F(EditorCapacityTest, LineBreaksCountAsCrLfAndTypingStopsAtTheCapacity) {
    Start();
    FillTo(static_cast<qsizetype>(kEditorCapacity) - 3);
    const qsizetype room = Room();
    ASSERT_EQ(room, 3);

    // A pasted line break needs two bytes of room.
    Paste(QString(room - 1, 'z') + "\n");
    EXPECT_EQ(dialogs_.boxes, QStringList{Capacity()});

    for (qsizetype i = 0; i < room; ++i) Key(Qt::Key_A, "a");
    EXPECT_EQ(dialogs_.boxes.size(), 1);
    Key(Qt::Key_B, "b");
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(dialogs_.boxes, (QStringList{Capacity(), Capacity(), Capacity()}));
    // Deleting still works, and makes room again.
    Key(Qt::Key_Backspace, "\b");
    Key(Qt::Key_B, "b");
    EXPECT_EQ(dialogs_.boxes.size(), 3);
    EXPECT_TRUE(form_->rawdataMemo->toPlainText().endsWith("b"));
}

}  // namespace
}  // namespace vemtra::testing
