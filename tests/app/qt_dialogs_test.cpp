// SPDX-License-Identifier: GPL-3.0-or-later
// The real Qt boxes and file dialogs, driven from a timer while they run modally.
#include "app/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "form_fixture.h"

namespace vemtra {
namespace {

// Runs action on the modal widget once it shows.
void WhenModal(std::function<void(QWidget*)> action) {
    // Call this before the call that opens the dialog, since that call blocks until the dialog
    // closes; the timer fires from the dialog's own event loop. It is stopped before action runs,
    // because action may process events or open another modal widget and would otherwise be
    // entered again. deleteLater is used because the timer is still emitting its signal here.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Sent to the dialog itself, whatever has the focus: Return presses its default button and Escape
// rejects it. Delivery is immediate, so the dialog has handled the key when this returns.
void Key(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

TEST(QtDialogs, ApplicationTitleFromTheExecutableName) {
    // The folder and everything from the first dot go, then the first letter becomes upper case
    // and the rest lower case: "VEMTRA.bin.exe" gives "Vemtra".
    EXPECT_EQ(ApplicationTitle("/usr/local/bin/vemtra"), "Vemtra");
    EXPECT_EQ(ApplicationTitle("VEMTRA.bin.exe"), "Vemtra");
    EXPECT_EQ(ApplicationTitle("app_tests"), "App_tests");
}

TEST(QtDialogs, BoxesShowTheirTextsIconsAndButtons) {
    QtDialogs dialogs("Vemtra");
    const struct {
        const char* name;
        // Confirm returns the answer; the Message and Error cases yield true through the comma
        // operator, so one table serves all three.
        std::function<bool()> show;
        int key;  // pressed in the box
        QMessageBox::Icon icon;
        QString title, text;
        QStringList buttons;
        bool result;
    } cases[] = {
        {"confirm, Enter",
         [&] { return dialogs.Confirm("Save now ? "); },
         Qt::Key_Return,
         QMessageBox::Question,
         "Confirm",
         "Save now ? ",
         {"&Yes", "&No"},
         true},
        {"confirm, Esc",
         [&] { return dialogs.Confirm("Save now ? "); },
         Qt::Key_Escape,
         QMessageBox::Question,
         "Confirm",
         "Save now ? ",
         {"&Yes", "&No"},
         false},
        {"message",
         [&] { return dialogs.Message("ERROR in line #3: <12.5>"), true; },
         Qt::Key_Return,
         QMessageBox::NoIcon,
         "Vemtra",
         "ERROR in line #3: <12.5>",
         {"OK"},
         true},
        {"error, full stop added",
         [&] { return dialogs.Error("Range check error"), true; },
         Qt::Key_Return,
         QMessageBox::Critical,
         "Vemtra",
         "Range check error.",
         {"OK"},
         true},
        {"error, none added after !",
         [&] { return dialogs.Error("Disk full!"), true; },
         Qt::Key_Return,
         QMessageBox::Critical,
         "Vemtra",
         "Disk full!",
         {"OK"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString title, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The box's properties are copied out while it is open, and the key comes last because it
        // ends the modal call; the checks then run on the copies.
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons())
                buttons << b->text();
            Key(box, c.key);
        });
        EXPECT_EQ(c.show(), c.result);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
    }
}

// The listed files of the dialog's folder, once it has read as many as expected (the folder is
// read in the background), or what it lists after 5 seconds.
QStringList Listed(QFileDialog* dialog, const QString& folder, qsizetype expected) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    // Looks the folder up again on each call, since rows arrive while events run. fetchMore asks
    // the model to read a folder it has not loaded yet.
    const auto read = [&] {
        const QModelIndex root = model->index(folder);
        if (model->canFetchMore(root)) model->fetchMore(root);
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row)
            names << model->index(row, 0, root).data().toString();
        return names;
    };
    // Processes events instead of sleeping, because the model receives its background results
    // through the event loop.
    const auto wait = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // 250 tries of 20 ms make the 5 seconds. expected is only a lower bound for stopping early;
    // the caller's comparison catches extra names.
    for (int tries = 0; tries < 250 && read().size() < expected; ++tries) wait(20);
    wait(200);  // time for a file listed wrongly to show up too
    QStringList names = read();
    // Sorted so that the result does not depend on the model's row order.
    names.sort();
    return names;
}

TEST(QtDialogs, FileDialogsMatchAnyCaseAndAddTheSuffix) {
    QTemporaryDir dir;
    for (const char* name : {"a.IN", "b.in", "c.Cid", "d.txt", "e.INX"})
        testing::WriteBytes(dir.filePath(name), "1 2\r\n");
    // Folders are listed whatever the name filter, so "sub" counts in both expected totals: 3 for
    // *.IN and 2 for *.TXT.
    QDir(dir.path()).mkdir("sub");
    const QString cwd = QDir::currentPath();
    QtDialogs dialogs("Vemtra");

    FileDialogSettings open;
    open.filter = "Halvane Input Data (*.IN);;Calibration Input Data (*.CID)";
    open.fileMustExist = true;
    // A full path sets both the folder and the chosen name, so accepting without typing returns
    // this file.
    open.fileName = dir.filePath("b.in");
    QStringList listed;
    QString shownFilter;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        listed = Listed(dialog, dir.path(), 3);
        shownFilter = dialog->selectedNameFilter();
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.OpenFile(open), dir.filePath("b.in"));
    EXPECT_EQ(listed, QStringList({"a.IN", "b.in", "sub"}));
    EXPECT_EQ(shownFilter, "Halvane Input Data (*.IN)");

    FileDialogSettings save;
    save.filter = "Text files (*.TXT)";
    save.defaultSuffix = "TXT";
    save.overwritePrompt = true;
    save.initialFolder = dir.path();
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        listed = Listed(dialog, dir.path(), 2);
        // This is the object name inside Qt's own file dialog widget; a native dialog would have
        // no such child. The name has no suffix, so the result must gain ".TXT", and as result.TXT
        // does not exist yet, no overwrite question interrupts accept.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("result");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.SaveFile(save), dir.filePath("result.TXT"));
    EXPECT_EQ(listed, QStringList({"d.txt", "sub"}));

    WhenModal([](QWidget* modal) { Key(modal, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.SaveFile(save), std::nullopt);
    // Browsing in the dialogs must leave the process's working folder alone, as relative file
    // names depend on it.
    EXPECT_EQ(QDir::currentPath(), cwd);
}

// A save dialog takes only a name in an existing folder: a name in a missing one is refused
// with a warning and the dialog stays open for another name.
TEST(QtDialogs, SaveDialogRefusesAMissingFolder) {
    QTemporaryDir dir;
    QtDialogs dialogs("Vemtra");
    FileDialogSettings save;
    save.filter = "Halvane Input Data (*.IN);;Calibration Input Data (*.CID)";
    save.defaultSuffix = "IN";
    save.overwritePrompt = true;
    save.initialFolder = dir.path();
    const auto typeAndAccept = [](QWidget* modal, const QString& name) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        QMetaObject::invokeMethod(dialog, "accept");
    };
    QString warning;
    WhenModal([&](QWidget* modal) {
        // Three nested steps: the file dialog, the warning over it, then the file dialog again.
        // This watcher is set before accept is invoked, because the warning blocks inside that
        // call; no events run in between, so it cannot catch the file dialog by mistake.
        WhenModal([&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            warning = message->text();
            // Set before Return closes the warning, but it fires only once events run again, when
            // the file dialog is the active modal widget.
            WhenModal([&](QWidget* again) { typeAndAccept(again, dir.filePath("kept")); });
            Key(message, Qt::Key_Return);
        });
        typeAndAccept(modal, dir.filePath("no folder/lost"));
    });
    // Only the second name comes back, with the default suffix added: "kept" becomes "kept.IN".
    EXPECT_EQ(dialogs.SaveFile(save), dir.filePath("kept.IN"));
    EXPECT_TRUE(warning.startsWith(dir.filePath("no folder"))) << warning.toStdString();
}

}  // namespace
}  // namespace vemtra
