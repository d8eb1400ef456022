// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/document_commands.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>

#include "app/document_template.h"
#include "app/text_panes.h"
#include "core/document_file.h"
#include "core/platform_error.h"
#include "core/version.h"

namespace vemtra {
namespace {

constexpr const char* kCaptionPrefix = "Vemtra " VEMTRA_VERSION " : ";
constexpr const char* kNewCaption = "Vemtra " VEMTRA_VERSION " : entering new calibration data ";
constexpr const char* kInputFilter = "Halvane Input Data (*.IN);;Calibration Input Data (*.CID)";
constexpr const char* kResultsFilter = "Text files (*.TXT)";

}  // namespace

DocumentCommands::DocumentCommands(QPlainTextEdit& editor, Dialogs& dialogs, QStringList arguments,
                                   QObject* parent)
    : QObject(parent), editor_(editor), dialogs_(dialogs), arguments_(std::move(arguments)) {}

bool DocumentCommands::StartUp() {
    OpenCIDDialog.initialFolder.clear();
    OpenCIDDialog.fileMustExist = true;
    OpenCIDDialog.overwritePrompt = false;
    OpenCIDDialog.filter = kInputFilter;
    OpenCIDDialog.defaultSuffix.clear();
    SaveTXTDialog.defaultSuffix = "TXT";
    SaveTXTDialog.filter = kResultsFilter;
    SaveTXTDialog.overwritePrompt = true;
    SaveTXTDialog.fileMustExist = false;
    SaveTXTDialog.initialFolder = OpenCIDDialog.initialFolder;
    SaveCIDDialog.defaultSuffix = "IN";
    SaveCIDDialog.filter = OpenCIDDialog.filter;
    SaveCIDDialog.overwritePrompt = true;
    SaveCIDDialog.fileMustExist = false;
    SaveCIDDialog.initialFolder = OpenCIDDialog.initialFolder;
    OpenedFromFile = false;
    if (arguments_.isEmpty()) return false;
    OpenCIDDialog.fileName = arguments_.constFirst();
    return true;
}

bool DocumentCommands::IsModified() const {
    return editor_.document()->isModified();
}

// Leaving the save dialog after answering Yes stops the caller, so the text the user wanted
// kept is not thrown away.
bool DocumentCommands::MaybeSave() {
    if (!IsModified() || !dialogs_.Confirm(kSaveQuestion)) return true;
    return SaveAs();
}

void DocumentCommands::New() {
    if (!MaybeSave()) return;
    SaveCIDDialog.fileName.clear();
    const QStringList lines = NewDocumentTemplate(QDateTime::currentDateTime(), QLocale::system());
    editor_.setPlainText(lines.join('\n') + '\n');
    editor_.moveCursor(QTextCursor::End);
    editor_.document()->setModified(true);
    editor_.setFocus();
    emit resultsDiscarded();
    OpenedFromFile = false;
    documentName_.clear();
    emit saveCommandsEnabled(false, true);
    emit captionChanged(kNewCaption);
}

void DocumentCommands::Open() {
    if (!MaybeSave()) return;
    // With a command-line argument, every Open reloads that file without a dialog.
    if (!arguments_.isEmpty()) {
        LoadFile(OpenCIDDialog.fileName);
    } else if (const std::optional<QString> picked = dialogs_.OpenFile(OpenCIDDialog)) {
        LoadFile(*picked);
    }
    emit resultsDiscarded();
    AnnounceFile(OpenCIDDialog.fileName);
}

void DocumentCommands::LoadFile(const QString& name) {
    const std::string local = QFile::encodeName(name).toStdString();
    // A file that could not be read changes nothing, its name included, so Save still means
    // the file whose text the editor holds.
    const LoadedDocument loaded = LoadInputDocument(local, Dash::FileName);
    OpenCIDDialog.fileName = name;
    // When the IN conversion stops, the lines converted so far stay.
    SetEditorDocument(loaded.document, loaded.edited);
    if (!loaded.stop.empty()) throw PlatformError(loaded.stop);
    SaveCIDDialog.fileName = name;
    SaveTXTDialog.fileName = QFile::decodeName(QByteArray::fromStdString(ResultsFileName(local)));
    OpenedFromFile = true;
    emit saveCommandsEnabled(true, true);
}

void DocumentCommands::Save() {
    if (!OpenedFromFile) return;
    if (!dialogs_.Confirm(kOverwriteQuestion)) return;
    // Always the file Open loaded, also after a Save as elsewhere.
    SaveFile(OpenCIDDialog.fileName);
    editor_.document()->setModified(false);
}

bool DocumentCommands::SaveAs() {
    const std::optional<QString> chosen = dialogs_.SaveFile(SaveCIDDialog);
    if (!chosen) return false;
    SaveCIDDialog.fileName = *chosen;
    SaveFile(*chosen);
    AnnounceFile(*chosen);
    editor_.document()->setModified(false);
    return true;
}

void DocumentCommands::SaveFile(const QString& name) {
    const std::string bytes = DocumentFileBytes(DocumentOf(*editor_.document()));
    try {
        WriteFileSafely(QFile::encodeName(name).toStdString(), bytes);
    } catch (const NoNewFileBeside& error) {
        throw PlatformError(std::string(error.what()) + "; Save as can save it in another folder");
    }
}

void DocumentCommands::SetEditorDocument(const DocumentText& document, bool modified) {
    editor_.setPlainText(PaneTextOf(document));
    editor_.document()->setModified(modified);
}

void DocumentCommands::AnnounceFile(const QString& name) {
    documentName_ = name;
    emit captionChanged(kCaptionPrefix + ('"' + name + '"'));
}

}  // namespace vemtra
