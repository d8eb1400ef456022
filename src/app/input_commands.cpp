// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu's commands on the input document: New, Open (with LoadInputFile), Save and
// Save as.
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMenu>

#include "app/calib_form.h"
#include "app/document_template.h"
#include "app/safe_write.h"
#include "app/text_panes.h"
#include "core/input_document.h"
#include "core/platform_error.h"
#include "core/version.h"

namespace vemtra {
namespace {

constexpr const char* kCaptionPrefix = "Vemtra " VEMTRA_VERSION " : ";
constexpr const char* kNewCaption = "Vemtra " VEMTRA_VERSION " : entering new calibration data ";

// Reads the named file. The reader takes "-" for standard input, so a file of that name is
// read as "./-", yet its error names it as the user did.
std::string ReadNamedFile(const std::string& name) {
    if (name != "-") return ReadInputFile(name);
    try {
        return ReadInputFile("./-");
    } catch (const PlatformError& error) {
        if (error.what() != CannotOpenFile("./-")) throw;
        throw PlatformError(CannotOpenFile(name));
    }
}

}  // namespace

void TCalib_Form::New1Click() {
    Guarded([this] { NewDocument(); });
}

void TCalib_Form::Open1Click() {
    Guarded([this] { OpenDocument(); });
}

void TCalib_Form::Save1Click() {
    Guarded([this] { SaveDocument(); });
}

void TCalib_Form::Saveas1Click() {
    Guarded([this] { SaveDocumentAs(); });
}

bool TCalib_Form::EditorModified() const {
    return rawdataMemo->document()->isModified();
}

// True when the command that asks may go on: nothing to save, the user declined, or the text
// was saved. Leaving the save dialog after answering Yes stops the command, so the text the
// user wanted kept is not thrown away.
bool TCalib_Form::AskToSaveChanges() {
    if (!EditorModified() || !dialogs_.Confirm(kSaveQuestion)) return true;
    return SaveDocumentAs();
}

void TCalib_Form::NewDocument() {
    if (!AskToSaveChanges()) return;
    SaveCIDDialog.fileName.clear();
    const QStringList lines = NewDocumentTemplate(QDateTime::currentDateTime(), QLocale::system());
    rawdataMemo->setPlainText(lines.join('\n') + '\n');
    rawdataMemo->moveCursor(QTextCursor::End);
    rawdataMemo->document()->setModified(true);
    rawdataMemo->setFocus();
    Results1->menuAction()->setEnabled(false);
    Memo_out->clear();
    OpenedFromFile = false;
    Save1->setEnabled(false);
    Saveas1->setEnabled(true);
    setWindowTitle(kNewCaption);
}

void TCalib_Form::OpenDocument() {
    if (!AskToSaveChanges()) return;
    // With a command-line argument, every Open reloads that file without a dialog.
    if (!arguments_.isEmpty()) {
        LoadInputFile(OpenCIDDialog.fileName);
    } else if (const std::optional<QString> picked = dialogs_.OpenFile(OpenCIDDialog)) {
        LoadInputFile(*picked);
    }
    Results1->menuAction()->setEnabled(false);
    Memo_out->clear();
    SetFileCaption(OpenCIDDialog.fileName);
}

void TCalib_Form::LoadInputFile(const QString& name) {
    const std::string local = QFile::encodeName(name).toStdString();
    DocumentText document = SplitDocumentText(ReadNamedFile(local));
    // A file that could not be read changes nothing, its name included, so Save still means
    // the file whose text the editor holds.
    OpenCIDDialog.fileName = name;
    if (IsInFileName(local)) {
        // The conversion edits the loaded text; when it stops, the lines converted so far stay.
        int replaced = 0;
        try {
            ConvertInDocument(document, replaced);
        } catch (...) {
            SetEditorDocument(document, replaced > 0);
            throw;
        }
        SetEditorDocument(document, replaced > 0);
    } else {
        SetEditorDocument(document, false);
    }
    SaveCIDDialog.fileName = name;
    SaveTXTDialog.fileName = QFile::decodeName(
        QByteArray::fromStdString(ResultsFileName(QFile::encodeName(name).toStdString())));
    OpenedFromFile = true;
    Save1->setEnabled(true);
    Saveas1->setEnabled(true);
}

void TCalib_Form::SaveDocument() {
    if (!OpenedFromFile) return;
    if (!dialogs_.Confirm(kOverwriteQuestion)) return;
    // Always the file Open loaded, also after a Save as elsewhere.
    WriteEditorTo(OpenCIDDialog.fileName);
    rawdataMemo->document()->setModified(false);
}

bool TCalib_Form::SaveDocumentAs() {
    const std::optional<QString> chosen = dialogs_.SaveFile(SaveCIDDialog);
    if (!chosen) return false;
    SaveCIDDialog.fileName = *chosen;
    WriteEditorTo(*chosen);
    SetFileCaption(*chosen);
    rawdataMemo->document()->setModified(false);
    return true;
}

void TCalib_Form::WriteEditorTo(const QString& fileName) {
    const std::string bytes = DocumentFileBytes(DocumentOf(*rawdataMemo->document()));
    WriteFileSafely(fileName, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void TCalib_Form::SetEditorDocument(const DocumentText& document, bool modified) {
    rawdataMemo->setPlainText(PaneTextOf(document));
    rawdataMemo->document()->setModified(modified);
}

void TCalib_Form::SetFileCaption(const QString& fileName) {
    setWindowTitle(kCaptionPrefix + ('"' + fileName + '"'));
}

}  // namespace vemtra
