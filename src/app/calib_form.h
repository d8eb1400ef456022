// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one main window: its controls, menus and dialogs, the start-up steps, the layout rule,
// the input document's commands and the window side of a calculation run.
#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "app/dialogs.h"
#include "core/calculation_run.h"
#include "core/input_document.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace vemtra {

class EditorPane;
class PaneBox;
class SplitterBar;

inline constexpr const char* kSaveQuestion = "Current input data had not been saved, save now ? ";
inline constexpr const char* kOverwriteQuestion =
    "Do you really want to overwrite the input file ? ";

class TCalib_Form : public QMainWindow, public RunHost {
    Q_OBJECT
  public:
    // arguments: the command-line arguments after the program name.
    TCalib_Form(Dialogs& dialogs, QStringList arguments);

    // FormShow, then the window appears.
    void ShowAtStartUp();

    // The components, in their declaration order; object names as the fields.
    EditorPane* rawdataMemo;
    QPushButton* calc_btn;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* New1;
    QAction* Open1;
    QAction* Save1;
    QAction* Saveas1;
    QAction* Exit1;
    QCheckBox* ME_CheckBox;
    QPlainTextEdit* Memo_out;
    SplitterBar* Splitter1;
    PaneBox* GroupBox1;
    FileDialogSettings OpenCIDDialog;  // its file name is the document file name
    FileDialogSettings SaveCIDDialog;  // its file name is the proposed save name
    FileDialogSettings SaveTXTDialog;  // its file name is the proposed results file name
    QMenu* Results1;
    QAction* Writetofile1;
    QAction* Print1;
    QComboBox* OrderComboBox1;

    // Cleared at start-up and by New, set by a loaded file; Save does nothing while clear.
    bool OpenedFromFile = false;

    // Event handlers. Each runs one command to its end; an error abandons the command and is
    // shown in the error box.
    void calc_btnClick();
    void Exit1Click();
    void FormResize();
    void FormShow();
    void FormCreate();
    void New1Click();
    void Open1Click();
    void Saveas1Click();
    void Save1Click();
    void Writetofile1Click();
    void Print1Click();

    // RunHost: what the calculation run reads and writes of the window.
    int EditorLineCount() const override;
    Text EditorLine(int index) const override;
    int OrderIndex() const override;
    void SelectOrder(int index) override;
    bool OffsetChecked() const override;
    void AppendResultLines(const std::vector<Text>& lines) override;
    void ClearResults() override;
    void SetResultsWordWrap(bool wrap) override;
    void EnableResultsMenu() override;
    void ShowMessage(TextView message) override;

  protected:
    // FormClose: the save question; closing stops when a wanted save did not happen.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void BuildMenus();

    // The input document's commands; they throw PlatformError.
    bool AskToSaveChanges();
    void NewDocument();
    void OpenDocument();
    void LoadInputFile(const QString& name);
    void SaveDocument();
    bool SaveDocumentAs();
    void WriteEditorTo(const QString& fileName);
    void SetEditorDocument(const DocumentText& document, bool modified);
    bool EditorModified() const;
    void SetFileCaption(const QString& fileName);

    // Runs a command; a platform error is shown in the error box. False when one was.
    bool Guarded(const std::function<void()>& command);

    Dialogs& dialogs_;
    const QStringList arguments_;
};

}  // namespace vemtra
