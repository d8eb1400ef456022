// The File menu's commands on the input document: New, Open (with LoadInputFile), Save and
// Save as.
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMenu>

#include "app/calib_form.h"
#include "app/document_template.h"
#include "app/text_panes.h"
#include "core/document_file.h"
#include "core/input_document.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr const char* kCaptionPrefix = "Vemtra 1.5 : ";
constexpr const char* kNewCaption = "Vemtra 1.5 : entering new calibration data ";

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
    // A file that could not be read changes nothing, its name included, so Save still means
    // the file whose text the editor holds.
    const LoadedDocument loaded =
        LoadInputDocument(QFile::encodeName(name).toStdString(), Dash::FileName);
    OpenCIDDialog.fileName = name;
    // When the IN conversion stops, the lines converted so far stay.
    SetEditorDocument(loaded.document, loaded.edited);
    if (!loaded.stop.empty()) throw PlatformError(loaded.stop);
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
    WriteFileSafely(QFile::encodeName(fileName).toStdString(), bytes);
}

void TCalib_Form::SetEditorDocument(const DocumentText& document, bool modified) {
    rawdataMemo->setPlainText(PaneTextOf(document));
    rawdataMemo->document()->setModified(modified);
}

void TCalib_Form::SetFileCaption(const QString& fileName) {
    setWindowTitle(kCaptionPrefix + ('"' + fileName + '"'));
}

}  // namespace vemtra
