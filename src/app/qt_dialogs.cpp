// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/platform_error.h"

namespace vemtra {
namespace {

// Boxes have no parent, so that they are centred on the screen and can show before the
// window (an error while opening the command-line file).
int RunBox(QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons);
    if (buttons & QMessageBox::Yes) {
        // Fixed texts, whatever translation Qt would pick.
        box.button(QMessageBox::Yes)->setText("&Yes");
        box.button(QMessageBox::No)->setText("&No");
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    return box.exec();
}

// Qt's own dialog: it matches name filters in any letter case, adds the default suffix and
// never changes the process's current folder.
std::optional<QString> RunFileDialog(const FileDialogSettings& settings,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(nullptr, QString(), settings.initialFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(settings.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.overwritePrompt);
    dialog.setNameFilters(settings.filter.split(";;"));
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!settings.fileName.isEmpty()) dialog.selectFile(settings.fileName);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // Only a name in an existing folder is taken; Qt's save dialog would accept any.
        const QString chosen = dialog.selectedFiles().constFirst();
        const QFileInfo file(chosen);
        if (file.absoluteDir().exists()) return chosen;
        QMessageBox::warning(&dialog, dialog.windowTitle(),
                             file.absolutePath() + "\nThe path does not exist.");
    }
}

}  // namespace

QString ApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
    if (name.isEmpty()) return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QtDialogs::QtDialogs(QString applicationTitle) : title_(std::move(applicationTitle)) {}

bool QtDialogs::Confirm(const QString& question) {
    return RunBox(QMessageBox::Question, "Confirm", question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtDialogs::Message(const QString& text) {
    RunBox(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
}

void QtDialogs::Error(const QString& message) {
    RunBox(QMessageBox::Critical, title_,
           QString::fromStdString(ErrorBoxText(message.toStdString())), QMessageBox::Ok);
}

std::optional<QString> QtDialogs::OpenFile(const FileDialogSettings& settings) {
    return RunFileDialog(settings, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogSettings& settings) {
    return RunFileDialog(settings, QFileDialog::AcceptSave);
}

bool QtDialogs::HasDefaultPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool QtDialogs::RunPrintDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace vemtra
