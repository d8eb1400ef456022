// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real boxes and dialogs of the window, on Qt Widgets.
#include <QString>

#include "app/dialogs.h"

namespace vemtra {

// The application title: the executable's name without folder and without everything from its
// first full stop on, every letter after the first in lower case. The first is put in upper
// case, since Linux executables are named in lower case: "vemtra" gives "Vemtra".
QString ApplicationTitle(const QString& executablePath);

class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QString applicationTitle);
    bool Confirm(const QString& question) override;
    void Message(const QString& text) override;
    void Error(const QString& message) override;
    std::optional<QString> OpenFile(const FileDialogSettings& settings) override;
    std::optional<QString> SaveFile(const FileDialogSettings& settings) override;
    bool HasDefaultPrinter() override;
    bool RunPrintDialog(QPrinter& printer) override;
    void PrintPreview(QPrinter& printer, const QString& title,
                      const std::function<void(QPrinter&)>& paint) override;

  private:
    QString title_;
};

}  // namespace vemtra
