// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <exception>

#include "core/platform_error.h"

namespace vemtra {
namespace {

// The window's boxes have no parent, so that they are centred on the screen and can show before
// the window (an error while opening the command-line file). Their texts carry the user's lines
// and file names: shown as plain text, "<Table 3: probe data>" is no tag and "&lt;" no entity.
int RunBox(QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons, QWidget* parent = nullptr) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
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
// never changes the process's current folder. Its checks on accepting are made here, so that
// their warnings show the name as plain text, and so that a save dialog takes only a name in
// an existing folder (Qt's would accept any).
class FileDialog : public QFileDialog {
  public:
    FileDialog(const FileDialogSettings& settings, AcceptMode mode)
        : QFileDialog(nullptr, QString(), settings.initialFolder), settings_(settings) {
        setOption(DontUseNativeDialog, true);
        setAcceptMode(mode);
        setFileMode(settings.fileMustExist ? ExistingFile : AnyFile);
        setOption(DontConfirmOverwrite, true);
        setNameFilters(settings.filter.split(";;"));
        setDefaultSuffix(settings.defaultSuffix);
        if (!settings.fileName.isEmpty()) selectFile(settings.fileName);
    }

  protected:
    void accept() override {
        const QStringList files = selectedFiles();
        const QFileInfo file(files.value(0));
        if (files.isEmpty() || file.isDir()) return QFileDialog::accept();  // Qt enters folders
        if (!file.absoluteDir().exists())
            return Warn(file.absolutePath() + "\nThe path does not exist.");
        if (settings_.fileMustExist && !file.exists())
            return Warn(file.fileName() +
                        "\nFile not found.\nPlease verify the correct file name was given.");
        if (settings_.overwritePrompt && acceptMode() == AcceptSave && file.exists() &&
            !ReplaceConfirmed(file.fileName()))
            return;
        QFileDialog::accept();
    }

  private:
    void Warn(const QString& text) {
        RunBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    }
    // As Qt asks it: No is the default.
    bool ReplaceConfirmed(const QString& name) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        name + " already exists.\nDo you want to replace it?",
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    const FileDialogSettings& settings_;
};

std::optional<QString> RunFileDialog(const FileDialogSettings& settings,
                                     QFileDialog::AcceptMode mode) {
    FileDialog dialog(settings, mode);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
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

void QtDialogs::PrintPreview(QPrinter& printer, const QString& title,
                             const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(title);
    // A page and a half tall where the screen allows, never beyond it.
    QSize size(860, 1000);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    dialog.resize(size);
    // A preview only: what is printed, and on which page layout, the caller decides (an
    // unnumbered certificate must never reach paper).
    for (QAction* action : dialog.findChildren<QAction*>()) {
        const QString text = action->text().remove('&');
        if (text == QPrintPreviewDialog::tr("Print") ||
            text == QPrintPreviewDialog::tr("Page setup"))
            action->setVisible(false);
    }
    // No exception may cross Qt's event loop: kept, and thrown once the preview is closed.
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint, &failure](QPrinter* target) {
                         try {
                             paint(*target);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                     });
    dialog.exec();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vemtra
