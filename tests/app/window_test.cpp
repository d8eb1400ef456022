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
    EXPECT_EQ(form.OrderComboBox1->currentIndex(), 1);
    EXPECT_EQ(form.OrderComboBox1->currentText(), " 2nd order approximation");
    EXPECT_FALSE(form.ME_CheckBox->isChecked());
    EXPECT_TRUE(form.New1->isEnabled() && form.Open1->isEnabled() && form.Exit1->isEnabled());
    EXPECT_EQ(form.focusWidget(), form.calc_btn);
    EXPECT_EQ(form.pos(), QPoint(16, 9));
    EXPECT_TRUE(form.isVisible());

    // The dialogs as configured for Parts that use them.
    EXPECT_EQ(form.OpenCIDDialog.filter,
              "Halvane Input Data (*.IN);;Calibration Input Data (*.CID)");
    EXPECT_TRUE(form.OpenCIDDialog.fileMustExist);
    EXPECT_FALSE(form.OpenCIDDialog.overwritePrompt);
    EXPECT_EQ(form.OpenCIDDialog.defaultSuffix, "");
    EXPECT_EQ(form.SaveCIDDialog.filter, form.OpenCIDDialog.filter);
    EXPECT_EQ(form.SaveCIDDialog.defaultSuffix, "IN");
    EXPECT_TRUE(form.SaveCIDDialog.overwritePrompt);
    EXPECT_EQ(form.SaveTXTDialog.filter, "Text files (*.TXT)");
    EXPECT_EQ(form.SaveTXTDialog.defaultSuffix, "TXT");
    EXPECT_TRUE(form.SaveTXTDialog.overwritePrompt);
    for (const FileDialogSettings* d :
         {&form.OpenCIDDialog, &form.SaveCIDDialog, &form.SaveTXTDialog})
        EXPECT_EQ(d->initialFolder, "");
}

TEST_F(StartUp, BuildsTheControlsAndMenusAsDescribed) {
    TCalib_Form& form = Start();
    EXPECT_EQ(form.calc_btn->text(), "calculate");
    EXPECT_EQ(form.ME_CheckBox->text(), "use ME- offset (32768)");
    EXPECT_EQ(form.GroupBox1->title(), "Editor  /  Results");
    QStringList items;
    for (int i = 0; i < form.OrderComboBox1->count(); ++i)
        items << form.OrderComboBox1->itemText(i);
    EXPECT_EQ(items, QStringList({" 1st order approximation", " 2nd order approximation",
                                  " 3rd order approximation", " 4th order approximation",
                                  " 5th order approximation"}));
    EXPECT_FALSE(form.OrderComboBox1->isEditable());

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
    EXPECT_EQ(form.File1->title(), "&File");
    EXPECT_EQ(texts(form.File1), QStringList({"New", "Open", "Save", "Save as ...", "Exit"}));
    EXPECT_EQ(form.Results1->title(), "Results");
    EXPECT_EQ(texts(form.Results1), QStringList({"Write to file", "Print"}));
    EXPECT_EQ(form.MainMenu1->actions(),
              QList<QAction*>({form.File1->menuAction(), form.Results1->menuAction()}));

    // Panes: fixed pitch, the editor with a vertical bar only, the results pane read-only
    // with both; neither wraps.
    for (const QPlainTextEdit* pane :
         {static_cast<QPlainTextEdit*>(form.rawdataMemo), form.Memo_out}) {
        const QFontMetrics metrics(pane->font());
        EXPECT_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"))
            << QFontInfo(pane->font()).family().toStdString();
        EXPECT_EQ(pane->font().pixelSize(), 12);
        EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    EXPECT_EQ(form.rawdataMemo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.Memo_out->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(form.rawdataMemo->isReadOnly());
    EXPECT_TRUE(form.Memo_out->isReadOnly());
    EXPECT_EQ(form.calc_btn->font().pixelSize(), 11);
    EXPECT_EQ(form.OrderComboBox1->font().pixelSize(), 13);
    // The captions fit the design widths.
    QStyleOptionButton check;
    check.initFrom(form.ME_CheckBox);
    const int textLeft = form.ME_CheckBox->style()
                             ->subElementRect(QStyle::SE_CheckBoxContents, &check, form.ME_CheckBox)
                             .left();
    EXPECT_LE(
        textLeft + form.ME_CheckBox->fontMetrics().horizontalAdvance(form.ME_CheckBox->text()),
        form.ME_CheckBox->width());
    QStyleOptionComboBox combo;
    combo.initFrom(form.OrderComboBox1);
    const QRect field = form.OrderComboBox1->style()->subControlRect(
        QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, form.OrderComboBox1);
    EXPECT_LE(form.OrderComboBox1->fontMetrics().horizontalAdvance(" 2nd order approximation"),
              field.width());
}

// Tab moves out of both panes: button, check box, editor, results pane, order list.
TEST_F(StartUp, TabOrderRunsThroughBothPanes) {
    TCalib_Form& form = Start();
    form.activateWindow();
    form.calc_btn->setFocus();
    QCoreApplication::processEvents();
    const QList<QWidget*> order = {form.ME_CheckBox, form.rawdataMemo, form.Memo_out,
                                   form.OrderComboBox1, form.calc_btn};
    for (QWidget* next : order) {
        QWidget* current = QApplication::focusWidget();
        ASSERT_NE(current, nullptr);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(current, &tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_EQ(form.rawdataMemo->toPlainText(), "");
}

// Shift+Enter breaks the line as Enter does: two blocks, no line separator character.
TEST_F(StartUp, ShiftEnterBreaksALine) {
    TCalib_Form& form = Start();
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        form.rawdataMemo->clear();
        form.rawdataMemo->insertPlainText("12 3");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, modifiers, "\r");
        QCoreApplication::sendEvent(form.rawdataMemo, &enter);
        form.rawdataMemo->insertPlainText("4 5");
        EXPECT_EQ(form.rawdataMemo->document()->blockCount(), 2);
        EXPECT_EQ(form.EditorLineCount(), 2);
        EXPECT_EQ(form.EditorLine(1), u"4 5");
        EXPECT_FALSE(
            form.rawdataMemo->document()->firstBlock().text().contains(QChar::LineSeparator));
    }
}

}  // namespace
}  // namespace vemtra
