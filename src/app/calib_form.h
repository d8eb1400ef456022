// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one main window: its controls and menus, the start-up steps, the layout rule, closing,
// and the wiring of the button and the menus to their commands. The input document's commands
// live in DocumentCommands, the calculation run sees the window through WindowRunHost.
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "core/calculation_run.h"
#include "core/quantity_units.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace vemtra {

class DocumentCommands;
class EditorPane;
class FitDetailsWindow;
class PaneBox;
class SplitterBar;

class TCalib_Form : public QMainWindow {
    Q_OBJECT
  public:
    // arguments: the command-line arguments after the program name.
    TCalib_Form(Dialogs& dialogs, QStringList arguments);

    // FormShow, then the window appears.
    void ShowAtStartUp();

    // For windows that build on the last calculation (a view of the fit):
    // The result of the last "calculate" that ended with a report: its order, coefficients,
    // offset and points. Nothing before the first run and after a run that ended with the
    // input-error line or an error box. New and Open leave it as it is; they disable the
    // Results menu, whose items are the way to it.
    const std::optional<RunResult>& lastRun() const { return lastRun_; }
    // The text that run calculated, as the bytes Save would write; none without a run or when
    // the editor holds a character no 8-bit file can.
    const std::optional<std::string>& lastRunText() const { return lastRunText_; }
    // The quantities and units the comment lines of that run name (empty without one).
    const QuantityUnits& lastUnits() const { return lastUnits_; }
    // Selects order 1 to 5 in the order list and runs "calculate", as the user would: errors
    // show in their boxes, and the run may lower the order for too few points. Any other
    // order leaves no item selected, and the run then selects the 2nd order.
    void selectOrderAndCalculate(int order);
    // The order (1..5) the last "calculate" was asked for, before too few points lowered it.
    int lastOrderAsked() const { return lastOrderAsked_; }
    // The file the caption names (loaded or saved); empty when the text has none.
    QString inputPath() const;
    // Selects editor line line (counted from 1) and scrolls to it; nothing beyond the text.
    void selectEditorLine(int line);
    // The Results menu's "Fit details": one details window per main window, made on first
    // use and following every "calculate" from then on, raised afterwards.
    FitDetailsWindow* openFitDetails();

  signals:
    // After every "calculate", whatever its ending; lastRun() then tells the outcome.
    void calculationFinished();

  protected:
    // FormClose: the save question; closing stops when a wanted save did not happen.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    // Each runs one command to its end; an error abandons the command and is shown in the
    // error box.
    void calc_btnClick();
    void Exit1Click();
    void New1Click();
    void Open1Click();
    void Saveas1Click();
    void Save1Click();
    void Writetofile1Click();
    void Print1Click();
    void FitDetails1Click();

  private:
    void FormResize();
    void FormShow();
    void FormCreate();
    void BuildControls();
    void BuildMenus();
    void ConnectDocument();
    // Runs a command; a platform error is shown in the error box. False when one was.
    bool Guarded(const std::function<void()>& command);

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
    QMenu* Results1;
    QAction* Writetofile1;
    QAction* Print1;
    QComboBox* OrderComboBox1;

    Dialogs& dialogs_;
    DocumentCommands* document_;  // a child of the window
    std::optional<RunResult> lastRun_;
    std::optional<std::string> lastRunText_;
    QuantityUnits lastUnits_;
    int lastOrderAsked_ = 2;
};

}  // namespace vemtra
