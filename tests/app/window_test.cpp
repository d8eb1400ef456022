// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it first appears, its controls and menus, and the editor's keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextBlock>

#include "form_fixture.h"

namespace vemtra {
namespace {

using StartUp = testing::FormTest;
using testing::FormState;

TEST_F(StartUp, ShowsTheStartStateWithoutArguments) {
    TCalib_Form& form = Start();
    const FormState expected{false, false, false, false, true, false, testing::kStartCaption,
                             "",    "",    ""};
    EXPECT_EQ(State(), expected);
    EXPECT_TRUE(dialogs_.boxes.isEmpty());
    EXPECT_EQ(EditorText(), "");
    EXPECT_EQ(OrderList()->currentIndex(), 1);
    EXPECT_EQ(OrderList()->currentText(), " 2nd order approximation");
    EXPECT_FALSE(OffsetBox()->isChecked());
    EXPECT_TRUE(Action("New1")->isEnabled() && Action("Open1")->isEnabled() &&
                Action("Exit1")->isEnabled());
    EXPECT_EQ(form.focusWidget(), Child("calc_btn"));
    EXPECT_EQ(form.pos(), QPoint(16, 9));
    EXPECT_TRUE(form.isVisible());
}

// Open, Save as and Write to file each show their own dialog settings; every folder is left
// to the platform.
TEST_F(StartUp, FileDialogsShowTheirFiltersSuffixesAndPrompts) {
    Start();
    Pick("Open1");
    Pick("New1");
    Pick("Saveas1");
    ClickCalculate();  // the template alone gives a report, so Write to file is available
    ASSERT_TRUE(Action("Results1")->isEnabled());
    Pick("Writetofile1");
    ASSERT_EQ(dialogs_.boxes, QStringList({"Open", "Save", "Save"}));
    const FileDialogSettings& open = dialogs_.openDialogs.at(0);
    const FileDialogSettings& saveInput = dialogs_.saveDialogs.at(0);
    const FileDialogSettings& saveResults = dialogs_.saveDialogs.at(1);
    EXPECT_EQ(open.filter, "Halvane Input Data (*.IN);;Calibration Input Data (*.CID)");
    EXPECT_TRUE(open.fileMustExist);
    EXPECT_FALSE(open.overwritePrompt);
    EXPECT_EQ(open.defaultSuffix, "");
    EXPECT_EQ(saveInput.filter, open.filter);
    EXPECT_EQ(saveInput.defaultSuffix, "IN");
    EXPECT_TRUE(saveInput.overwritePrompt);
    EXPECT_FALSE(saveInput.fileMustExist);
    EXPECT_EQ(saveResults.filter, "Text files (*.TXT)");
    EXPECT_EQ(saveResults.defaultSuffix, "TXT");
    EXPECT_TRUE(saveResults.overwritePrompt);
    EXPECT_FALSE(saveResults.fileMustExist);
    for (const FileDialogSettings* d : {&open, &saveInput, &saveResults})
        EXPECT_EQ(d->initialFolder, "");
}

TEST_F(StartUp, BuildsNamedControlsCaptionsMenusAndPanes) {
    TCalib_Form& form = Start();
    EXPECT_EQ(Child<QPushButton>("calc_btn")->text(), "calculate");
    EXPECT_EQ(OffsetBox()->text(), "use ME- offset (32768)");
    EXPECT_EQ(Child<QGroupBox>("GroupBox1")->title(), "Editor  /  Results");
    QStringList items;
    for (int i = 0; i < OrderList()->count(); ++i) items << OrderList()->itemText(i);
    EXPECT_EQ(items, QStringList({" 1st order approximation", " 2nd order approximation",
                                  " 3rd order approximation", " 4th order approximation",
                                  " 5th order approximation"}));
    EXPECT_FALSE(OrderList()->isEditable());

    // Names are the object names too.
    for (const char* name : {"rawdataMemo", "calc_btn", "MainMenu1", "File1", "New1", "Open1",
                             "Save1", "Saveas1", "Exit1", "ME_CheckBox", "Memo_out", "Splitter1",
                             "GroupBox1", "Results1", "Writetofile1", "Print1", "OrderComboBox1"})
        EXPECT_NE(form.findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(form.objectName(), "Calib_Form");

    // Menus: texts in order, no shortcut, no separator.
    const auto texts = [](const QMenu* menu) {
        QStringList result;
        for (const QAction* a : menu->actions()) {
            EXPECT_FALSE(a->isSeparator());
            EXPECT_TRUE(a->shortcut().isEmpty());
            result << a->text();
        }
        return result;
    };
    EXPECT_EQ(Child<QMenu>("File1")->title(), "&File");
    EXPECT_EQ(texts(Child<QMenu>("File1")),
              QStringList({"New", "Open", "Save", "Save as ...", "Exit"}));
    EXPECT_EQ(Child<QMenu>("Results1")->title(), "Results");
    EXPECT_EQ(texts(Child<QMenu>("Results1")),
              QStringList({"Write to file", "Print", "Fit details"}));
    EXPECT_EQ(Child<QMenuBar>("MainMenu1")->actions(),
              QList<QAction*>({Child<QMenu>("File1")->menuAction(), Action("Results1")}));

    // Panes: fixed pitch, the editor with a vertical bar only, the results pane read-only
    // with both; neither wraps.
    for (const QPlainTextEdit* pane : {Editor(), Results()}) {
        const QFontMetrics metrics(pane->font());
        EXPECT_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"))
            << QFontInfo(pane->font()).family().toStdString();
        EXPECT_EQ(pane->font().pixelSize(), 12);
        EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    EXPECT_EQ(Editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Results()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(Editor()->isReadOnly());
    EXPECT_TRUE(Results()->isReadOnly());
    EXPECT_EQ(Child<QPushButton>("calc_btn")->font().pixelSize(), 11);
    EXPECT_EQ(OrderList()->font().pixelSize(), 13);
    // The captions fit the design widths.
    QStyleOptionButton check;
    check.initFrom(OffsetBox());
    const int textLeft = OffsetBox()
                             ->style()
                             ->subElementRect(QStyle::SE_CheckBoxContents, &check, OffsetBox())
                             .left();
    EXPECT_LE(textLeft + OffsetBox()->fontMetrics().horizontalAdvance(OffsetBox()->text()),
              OffsetBox()->width());
    QStyleOptionComboBox combo;
    combo.initFrom(OrderList());
    const QRect field = OrderList()->style()->subControlRect(
        QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, OrderList());
    EXPECT_LE(OrderList()->fontMetrics().horizontalAdvance(" 2nd order approximation"),
              field.width());
}

// Tab moves out of both panes: button, check box, editor, results pane, order list.
TEST_F(StartUp, TabOrderRunsThroughBothPanes) {
    TCalib_Form& form = Start();
    form.activateWindow();
    Child("calc_btn")->setFocus();
    QCoreApplication::processEvents();
    const QList<QWidget*> order = {OffsetBox(), Editor(), Results(), OrderList(),
                                   Child("calc_btn")};
    for (QWidget* next : order) {
        QWidget* current = QApplication::focusWidget();
        ASSERT_NE(current, nullptr);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(current, &tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_EQ(Editor()->toPlainText(), "");
}

// Shift+Enter breaks the line as Enter does: two blocks, no line separator character.
TEST_F(StartUp, ShiftEnterBreaksALine) {
    Start();
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        Editor()->clear();
        Editor()->insertPlainText("12 3");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, modifiers, "\r");
        QCoreApplication::sendEvent(Editor(), &enter);
        Editor()->insertPlainText("4 5");
        EXPECT_EQ(Editor()->document()->blockCount(), 2);
        EXPECT_EQ(Editor()->document()->findBlockByNumber(1).text(), "4 5");
        EXPECT_FALSE(Editor()->document()->firstBlock().text().contains(QChar::LineSeparator));
    }
}

}  // namespace
}  // namespace vemtra
