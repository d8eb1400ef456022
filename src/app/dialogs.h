// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every modal box and dialog the window shows, behind one interface, so tests can answer a
// question or pick a file without a modal box.
#include <QString>
#include <functional>
#include <optional>

class QPrinter;

namespace vemtra {

struct FileDialogSettings {
    QString initialFolder;  // empty: the platform chooses
    QString filter;         // Qt syntax, e.g. "Text files (*.TXT)"
    QString defaultSuffix;  // added to a typed name without extension; empty for none
    QString fileName;       // the name the dialog holds when it opens
    bool overwritePrompt = false;
    bool fileMustExist = false;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // The "Confirm" box: question icon, "&Yes" (default) and "&No" (Esc). True only for Yes.
    virtual bool Confirm(const QString& question) = 0;
    // The simple message box with one OK button.
    virtual void Message(const QString& text) = 0;
    // The error box: error icon, titled with the application title; shows the message with
    // the full stop rule applied.
    virtual void Error(const QString& message) = 0;
    // File dialogs: the chosen file, or nothing when the user cancels.
    virtual std::optional<QString> OpenFile(const FileDialogSettings& settings) = 0;
    virtual std::optional<QString> SaveFile(const FileDialogSettings& settings) = 0;
    // Printing: whether the system has a default printer, and the print dialog on printer
    // (true on OK, printer then configured as chosen).
    virtual bool HasDefaultPrinter() = 0;
    virtual bool RunPrintDialog(QPrinter& printer) = 0;
    // The print preview titled title, its pages drawn by paint on printer; returns when the
    // user closes it. It only shows: it offers neither printing nor a page setup. An exception
    // paint throws is rethrown after the preview closed.
    virtual void PrintPreview(QPrinter& printer, const QString& title,
                              const std::function<void(QPrinter&)>& paint) = 0;
};

}  // namespace vemtra
