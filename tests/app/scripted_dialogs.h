// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs for the window's tests: answers are scripted in advance, every box is recorded.
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/dialogs.h"

namespace vemtra::testing {

class ScriptedDialogs : public Dialogs {
  public:
    // Answers, taken in order; when none is left, Confirm says No and file dialogs cancel.
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;

    // The print dialog prints to this PDF file; it is cancelled while the name is empty.
    QString pdfPath;
    bool hasDefaultPrinter = true;
    // The print preview draws its pages into this PDF file; nothing is drawn while it is empty.
    QString previewPath;

    // Every box in order, as "Confirm: ...", "Message: ...", "Error: ..." and
    // "Open" / "Save" / "Print" / "Preview: <title>" for the dialogs.
    QStringList boxes;
    std::vector<FileDialogSettings> openDialogs;
    std::vector<FileDialogSettings> saveDialogs;
    // Called as each box shows, to look at the window at that moment.
    std::function<void()> onBox;

    bool Confirm(const QString& question) override {
        Record("Confirm: " + question);
        return Take(confirmAnswers).value_or(false);
    }
    void Message(const QString& text) override { Record("Message: " + text); }
    void Error(const QString& message) override { Record("Error: " + message); }
    std::optional<QString> OpenFile(const FileDialogSettings& settings) override {
        Record("Open");
        openDialogs.push_back(settings);
        return Take(openAnswers).value_or(std::nullopt);
    }
    std::optional<QString> SaveFile(const FileDialogSettings& settings) override {
        Record("Save");
        saveDialogs.push_back(settings);
        return Take(saveAnswers).value_or(std::nullopt);
    }
    bool HasDefaultPrinter() override { return hasDefaultPrinter; }
    bool RunPrintDialog(QPrinter& printer) override {
        Record("Print");
        if (pdfPath.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }

    void PrintPreview(QPrinter& printer, const QString& title,
                      const std::function<void(QPrinter&)>& paint) override {
        Record("Preview: " + title);
        if (previewPath.isEmpty()) return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(previewPath);
        paint(printer);
    }

  private:
    void Record(const QString& box) {
        boxes << box;
        if (onBox) onBox();
    }
    // GCC 12 sees an uninitialized QString in the moved optional where there is none (a known
    // false positive of -Wmaybe-uninitialized with std::optional), depending on inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    template <typename T>
    static std::optional<T> Take(std::deque<T>& answers) {
        if (answers.empty()) return std::nullopt;
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
#pragma GCC diagnostic pop
};

}  // namespace vemtra::testing
