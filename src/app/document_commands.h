// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The File menu's commands on the input document in the editor: New, Open, Save and Save as,
// and the state they keep: whether the editor holds a loaded file, and the three file dialogs
// with the names they hold. What the commands change elsewhere in the window (caption, menu
// items, results pane) they announce through signals.
//
//   Open picks "/data/probe.IN"  -> editor holds the file, header lines turned into comments;
//                                   Save dialog proposes "/data/probe.IN", Write to file
//                                   proposes "/data/probe.TXT"; captionChanged(
//                                   "Vemtra 1.5 : \"/data/probe.IN\"")
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/dialogs.h"
#include "core/input_document.h"

class QPlainTextEdit;

namespace vemtra {

inline constexpr const char* kSaveQuestion = "Current input data had not been saved, save now ? ";
inline constexpr const char* kOverwriteQuestion =
    "Do you really want to overwrite the input file ? ";

class DocumentCommands : public QObject {
    Q_OBJECT
  public:
    // arguments: the command-line arguments after the program name; with one, every Open
    // reloads the first without showing a dialog.
    DocumentCommands(QPlainTextEdit& editor, Dialogs& dialogs, QStringList arguments,
                     QObject* parent = nullptr);

    // The start-up state: the dialogs configured, no file loaded, the first command-line
    // argument (if any) as the document file name. True when that argument is to be opened.
    bool StartUp();

    // The commands. A PlatformError abandons the command where it arises; what was done
    // before stays done.
    void New();
    void Open();
    // Overwrites the file Open loaded, after the overwrite question; nothing without one.
    void Save();
    // False when the user leaves the dialog without a name.
    bool SaveAs();
    // The save question of New, Open and closing: true when the caller may go on (nothing to
    // save, the user declined, or the text was saved).
    bool MaybeSave();

    bool IsOpenedFromFile() const { return OpenedFromFile; }
    // The file the caption names: the one loaded or last saved to; empty before any and after
    // New.
    const QString& DocumentName() const { return documentName_; }
    // The dialogs as Open, Save as and Write to file show them; each holds its last name.
    const FileDialogSettings& OpenDialog() const { return OpenCIDDialog; }
    const FileDialogSettings& SaveDialog() const { return SaveCIDDialog; }
    const FileDialogSettings& ResultsDialog() const { return SaveTXTDialog; }
    // Write to file keeps the chosen name in it.
    FileDialogSettings& ResultsDialog() { return SaveTXTDialog; }

  signals:
    void captionChanged(const QString& caption);
    // New and Open: the results pane no longer belongs to the editor's text.
    void resultsDiscarded();
    void saveCommandsEnabled(bool save, bool saveAs);

  private:
    void LoadFile(const QString& name);
    void SaveFile(const QString& name);
    void SetEditorDocument(const DocumentText& document, bool modified);
    bool IsModified() const;
    void AnnounceFile(const QString& name);

    QPlainTextEdit& editor_;
    Dialogs& dialogs_;
    const QStringList arguments_;
    bool OpenedFromFile = false;       // set by a loaded file; Save does nothing while clear
    FileDialogSettings OpenCIDDialog;  // its file name is the document file name
    FileDialogSettings SaveCIDDialog;  // its file name is the proposed save name
    FileDialogSettings SaveTXTDialog;  // its file name is the proposed results file name
    QString documentName_;
};

}  // namespace vemtra
