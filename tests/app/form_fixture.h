// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window under test: scripted dialogs, a temporary folder for files, the controls a user
// sees and uses (found by their object names), and a snapshot of the state that the commands
// change.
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
#include "app/document_commands.h"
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
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The window as started with these command-line arguments, shown.
    TCalib_Form& Start(const QStringList& arguments = {}) {
        form_ = std::make_unique<TCalib_Form>(dialogs_, arguments);
        form_->ShowAtStartUp();
        return *form_;
    }

    // A control of the window by its object name; null (and a failure) when there is none.
    template <typename T = QWidget>
    T* Child(const char* name) const {
        T* child = form_->findChild<T*>(name);
        if (child == nullptr) ADD_FAILURE() << "no " << name;
        return child;
    }
    QAction* Action(const char* name) const { return Child<QAction>(name); }
    QPlainTextEdit* Editor() const { return Child<QPlainTextEdit>("rawdataMemo"); }
    QPlainTextEdit* Results() const { return Child<QPlainTextEdit>("Memo_out"); }
    QComboBox* OrderList() const { return Child<QComboBox>("OrderComboBox1"); }
    QCheckBox* OffsetBox() const { return Child<QCheckBox>("ME_CheckBox"); }
    // Menu items and the button as a user picks them; a disabled item does nothing.
    void Pick(const char* action) { Action(action)->trigger(); }
    void ClickCalculate() { Child<QPushButton>("calc_btn")->click(); }

    // What the File commands keep: the loaded-file flag and the names the dialogs will show.
    const DocumentCommands& Document() const {
        return *form_->findChild<const DocumentCommands*>("DocumentCommands");
    }

    FormState State() const {
        const DocumentCommands& d = Document();
        return {Action("Save1")->isEnabled(),
                Action("Saveas1")->isEnabled(),
                Action("Results1")->isEnabled(),
                d.IsOpenedFromFile(),
                Results()->document()->isEmpty(),
                Editor()->document()->isModified(),
                form_->windowTitle(),
                d.OpenDialog().fileName,
                d.SaveDialog().fileName,
                d.ResultsDialog().fileName};
    }

    QString EditorText() const { return Editor()->toPlainText(); }

    // Typing into the editor.
    void Type(const QString& text) {
        Editor()->moveCursor(QTextCursor::End);
        Editor()->textCursor().insertText(text);
    }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<TCalib_Form> form_;
};

}  // namespace vemtra::testing
