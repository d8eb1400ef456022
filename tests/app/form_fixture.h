/*
 * Lets a test drive a real TCalib_Form while dialogs_ supplies the answers a user would give.
 * Start builds and shows the window, the test then queues answers in dialogs_ and triggers
 * commands, and State copies the result into a FormState, which is compared with == and printed by
 * << on a mismatch. Start must come first, because State, EditorText and Type dereference form_,
 * which is null until then.
 */
#pragma once
// A window under test: scripted dialogs, a temporary folder for files, and a snapshot of the
// state that the commands change.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "app/calib_form.h"
#include "app/pane_box.h"
#include "app/text_panes.h"
#include "scripted_dialogs.h"
#include "test_files.h"

// Readable strings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vemtra::testing {

inline const QString kSaveQuestion = "Confirm: Current input data had not been saved, save now ? ";
inline const QString kOverwriteQuestion =
    "Confirm: Do you really want to overwrite the input file ? ";
inline const QString kStartCaption = "Tovrenik's Skorvel   Vemtra 1.5";

inline QString Fixture(const QString& name) {
    return FixturesFolder() + "/" + name;
}

// State and some tests fill this by position, so a member moved here must move there too; the six
// neighbouring bools would swap without a compile error.
struct FormState {
    bool save, saveAs, results, openedFromFile, resultsEmpty, modified;
    QString caption;
    QString documentName, proposedSave, proposedResults;
    bool operator==(const FormState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FormState& s) {
    return out << "{Save1 " << s.save << ", Saveas1 " << s.saveAs << ", Results1 " << s.results
               << ", OpenedFromFile " << s.openedFromFile << ", results empty " << s.resultsEmpty
               << ", modified " << s.modified << ", caption \"" << s.caption.toStdString()
               << "\", names " << s.documentName.toStdString() << " | "
               << s.proposedSave.toStdString() << " | " << s.proposedResults.toStdString() << "}";
}

class FormTest : public ::testing::Test {
  public:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString File(const QString& name, const QByteArray& bytes) const {
        WriteBytes(Path(name), bytes);
        return Path(name);
    }

  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The window as started with these command-line arguments, shown.
    TCalib_Form& Start(const QStringList& arguments = {}) {
        // form_ is assigned before ShowAtStartUp runs, so a dialogs_.onBox callback fired during
        // start-up can already read it.
        form_ = std::make_unique<TCalib_Form>(dialogs_, arguments);
        form_->ShowAtStartUp();
        return *form_;
    }

    FormState State() const {
        const TCalib_Form& f = *form_;
        return {f.Save1->isEnabled(),
                f.Saveas1->isEnabled(),
                f.Results1->menuAction()->isEnabled(),
                f.OpenedFromFile,
                f.Memo_out->document()->isEmpty(),
                f.rawdataMemo->document()->isModified(),
                f.windowTitle(),
                f.OpenCIDDialog.fileName,
                f.SaveCIDDialog.fileName,
                f.SaveTXTDialog.fileName};
    }

    QString EditorText() const { return form_->rawdataMemo->toPlainText(); }

    // Typing into the editor.
    void Type(const QString& text) {
        form_->rawdataMemo->moveCursor(QTextCursor::End);
        // Inserting through a cursor marks the document modified, as real typing does;
        // setPlainText would clear that flag.
        form_->rawdataMemo->textCursor().insertText(text);
    }

    QTemporaryDir dir_;
    // Declared before form_, so it is destroyed after the window that was constructed with it.
    ScriptedDialogs dialogs_;
    std::unique_ptr<TCalib_Form> form_;
};

}  // namespace vemtra::testing
