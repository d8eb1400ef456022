// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/certificate_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/certificate_files.h"
#include "app/certificate_options.h"
#include "app/certificate_pdf.h"
#include "app/dialogs.h"
#include "app/guarded_command.h"
#include "core/c_header.h"
#include "core/certificate/certificate_fields.h"
#include "core/certificate/sha256.h"
#include "core/document_file.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
constexpr const char* kJsonPlaceholder = "[the JSON twin's SHA-256, computed when saved]";

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QString& tip = {}) {
    widget->setObjectName(name);
    if (!tip.isEmpty()) widget->setToolTip(tip);
    return widget;
}

// The pages' titles, each with a mnemonic none of the dialog's other controls uses.
QString PageTitle(const std::string& page) {
    if (page == "Item") return "&Item and customer";
    if (page == "Calibration") return "&Calibration";
    if (page == "Standard") return "S&tandard";
    return "Si&gnature";
}

// "/data/probe.CID" -> "/data/probe-certificate.pdf"; "certificate.pdf" without a file.
QString SuggestedCertificateName(const QString& inputPath) {
    if (inputPath.isEmpty()) return "certificate.pdf";
    const QFileInfo info(inputPath);
    return info.dir().filePath(info.completeBaseName() + "-certificate.pdf");
}

}  // namespace

std::string TextCalculated(const std::optional<std::string>& fileBytes,
                           const std::string& runText) {
    if (fileBytes && DocumentFileBytes(SplitDocumentText(*fileBytes)) == runText) return *fileBytes;
    return runText;
}

CertificateDialog::CertificateDialog(const CertificateContext& context, CertificateChoice& choice,
                                     Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), context_(context), choice_(choice), dialogs_(dialogs) {
    setObjectName("CertificateDialog");
    setWindowTitle("Calibration certificate");
    Build();
    Guarded([this] {
        ReadInput();
        LoadProfile();
        LoadData();
        Refill();
        Assemble();
    });
}

CertificateDialog::~CertificateDialog() = default;

void CertificateDialog::Build() {
    auto* layout = new QVBoxLayout(this);

    auto* files = new QGridLayout;
    profileField_ = Named(new QLineEdit(choice_.profile), "profileField",
                          "The laboratory's profile (JSON): its name and address, method, "
                          "traceability, decision rule and the certificate number's counter");
    dataField_ = Named(new QLineEdit(choice_.data), "dataField",
                       "Optional: the calibration's data (JSON) that fills the fields below; "
                       "the input's comment lines win over it, your edits over both");
    auto* profileBrowse =
        Named(new QPushButton("&Browse\u2026"), "profileBrowse", "Choose the lab profile");
    auto* dataBrowse =
        Named(new QPushButton("Bro&wse\u2026"), "dataBrowse", "Choose the certificate data file");
    auto* profileLabel = new QLabel("&Lab profile:");
    auto* dataLabel = new QLabel("Certificate &data:");
    profileLabel->setBuddy(profileField_);
    dataLabel->setBuddy(dataField_);
    files->addWidget(profileLabel, 0, 0);
    files->addWidget(profileField_, 0, 1);
    files->addWidget(profileBrowse, 0, 2);
    files->addWidget(dataLabel, 1, 0);
    files->addWidget(dataField_, 1, 1);
    files->addWidget(dataBrowse, 1, 2);
    layout->addLayout(files);

    auto* tabs = Named(new QTabWidget, "certificatePages");
    std::map<std::string, QGridLayout*> pages;
    QHBoxLayout* row = nullptr;
    for (const CertificateField& field : CertificateFields()) {
        QGridLayout*& grid = pages[field.page];
        if (grid == nullptr) {
            auto* page = new QWidget;
            grid = new QGridLayout(page);
            grid->setColumnStretch(1, 1);
            auto* scroll = new QScrollArea;
            scroll->setWidget(page);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            tabs->addTab(scroll, PageTitle(field.page));
        }
        QWidget* widget;
        if (field.kind == FieldKind::Lines) {
            auto* edit = new QPlainTextEdit;
            edit->setTabChangesFocus(true);
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, key = field.key] {
                if (filling_) return;
                edits_[key] = edit->toPlainText().toStdString();
                Guarded([this] { Assemble(); });
            });
            widget = edit;
        } else {
            auto* edit = new QLineEdit;
            if (field.kind == FieldKind::Date) edit->setPlaceholderText("2026-12-14");
            connect(edit, &QLineEdit::textEdited, this, [this, key = field.key](const QString& t) {
                edits_[key] = t.toStdString();
                Guarded([this] { Assemble(); });
            });
            widget = edit;
        }
        Named(widget, field.key, field.tip ? QString::fromUtf8(field.tip) : QString());
        fields_[field.key] = widget;
        const QString label = QString::fromUtf8(field.label);
        if (label.startsWith(' ') && row != nullptr) {
            // A part of the row before: U beside its value, the unit after both.
            row->addWidget(new QLabel(label.trimmed()));
            row->addWidget(widget, 1);
            continue;
        }
        row = new QHBoxLayout;
        row->addWidget(widget, 3);
        const int at = grid->rowCount();
        auto* caption = new QLabel(label);
        caption->setBuddy(widget);
        grid->addWidget(caption, at, 0,
                        field.kind == FieldKind::Lines ? Qt::AlignTop : Qt::Alignment());
        grid->addLayout(row, at, 1);
    }
    for (auto& [name, grid] : pages) grid->setRowStretch(grid->rowCount(), 1);
    layout->addWidget(tabs, 3);

    refusalsLabel_ = Named(new QLabel, "refusalsLabel");
    refusalsText_ = Named(new QPlainTextEdit, "refusals",
                          "What stops the certificate: each line names the missing or wrong "
                          "item, by its name in the data file");
    refusalsText_->setReadOnly(true);
    refusalsText_->setTabChangesFocus(true);
    // Four lines at least; on a larger screen it grows with the dialog.
    refusalsText_->setMinimumHeight(refusalsText_->fontMetrics().lineSpacing() * 4 + 12);
    status_ = Named(new QLabel, "certificateStatus");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(refusalsLabel_);
    layout->addWidget(refusalsText_, 1);
    layout->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    preview_ = Named(new QPushButton("Pre&view\u2026"), "previewButton",
                     "The pages as they will print; the number is taken only when saved");
    save_ = Named(new QPushButton("&Save PDF\u2026"), "savePdfButton",
                  "Take the next certificate number and write the PDF with its JSON twin");
    print_ = Named(new QPushButton("&Print\u2026"), "printCertificateButton",
                   "Print the certificate just saved, with its number: the archived PDF comes "
                   "first, the paper is a copy of it");
    auto* close = Named(new QPushButton("Close"), "closeCertificateButton", "Close (Esc)");
    print_->setEnabled(false);
    buttons->addStretch(1);
    for (QPushButton* button : {preview_, save_, print_, close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(profileBrowse, &QPushButton::clicked, this, &CertificateDialog::ChooseProfile);
    connect(dataBrowse, &QPushButton::clicked, this, &CertificateDialog::ChooseData);
    connect(profileField_, &QLineEdit::editingFinished, this, [this] {
        if (profileField_->text().trimmed() == choice_.profile && profile_) return;
        Guarded([this] {
            LoadProfile();
            Assemble();
        });
    });
    connect(dataField_, &QLineEdit::editingFinished, this, [this] {
        if (dataField_->text().trimmed() == choice_.data) return;
        Guarded([this] {
            LoadData();
            Refill();
            Assemble();
        });
    });
    connect(preview_, &QPushButton::clicked, this, &CertificateDialog::Preview);
    connect(save_, &QPushButton::clicked, this, &CertificateDialog::SavePdf);
    connect(print_, &QPushButton::clicked, this, &CertificateDialog::Print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Usable on a 640 x 480 screen: the pages scroll.
    setMinimumSize(600, 420);
    QSize size(780, 700);
    if (const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(20, 40));
    resize(size.expandedTo(minimumSize()));
}

void CertificateDialog::ReadInput() {
    if (!context_.runText) {
        // The window has a run, so only a character Save could not write left it unknown.
        inputProblem_ =
            "the text the last run calculated holds a character no 8-bit file can hold, so its "
            "SHA-256 cannot be printed: replace it, then calculate again";
        return;
    }
    std::optional<std::string> fileBytes;
    if (!context_.inputPath.isEmpty()) {
        try {
            fileBytes = ReadInputFile(Local(context_.inputPath), Dash::FileName);
        } catch (const PlatformError& error) {
            inputProblem_ =
                "the input file could not be read, so its SHA-256 cannot be "
                "printed: " +
                std::string(error.what());
            return;
        }
    }
    input_ = std::make_unique<CertificateInput>(CertificateInputOfText(
        fileBytes, TextCalculated(fileBytes, *context_.runText), context_.order, context_.offset));
}

void CertificateDialog::LoadProfile() {
    profile_.reset();
    profileProblems_.clear();
    choice_.profile = profileField_->text().trimmed();
    if (choice_.profile.isEmpty()) {
        profileProblems_.push_back(
            "choose the lab profile: the laboratory, its method and the certificate number's "
            "counter");
        return;
    }
    try {
        const ParsedLabProfile parsed =
            ParseLabProfile(ReadInputFile(Local(choice_.profile), Dash::FileName));
        for (const std::string& refusal : parsed.refusals)
            profileProblems_.push_back("lab profile: " + refusal);
        profile_ = parsed.profile;
    } catch (const PlatformError& error) {
        profileProblems_.push_back("lab profile: " + std::string(error.what()));
    }
}

void CertificateDialog::LoadData() {
    dataFile_ = {};
    dataProblems_.clear();
    choice_.data = dataField_->text().trimmed();
    if (choice_.data.isEmpty()) return;
    try {
        const ParsedCertificateData parsed =
            ParseCertificateData(ReadInputFile(Local(choice_.data), Dash::FileName));
        for (const std::string& refusal : parsed.refusals)
            dataProblems_.push_back("certificate data: " + refusal);
        if (parsed.data) dataFile_ = *parsed.data;
    } catch (const PlatformError& error) {
        dataProblems_.push_back("certificate data: " + std::string(error.what()));
    }
}

void CertificateDialog::Refill() {
    const CertificateData base =
        MergeCertificateData(dataFile_, input_ ? input_->commentFields : CertificateData{});
    filling_ = true;
    for (const auto& [key, widget] : fields_) {
        if (edits_.contains(key)) continue;
        const QString text = Q(FieldText(base, key));
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->setText(text);
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
            lines->setPlainText(text);
    }
    filling_ = false;
}

std::optional<Certificate> CertificateDialog::Assemble() {
    refusals_.clear();
    std::optional<Certificate> certificate;
    const auto add = [this](const std::string& refusal) { refusals_ << Q(refusal); };
    if (!inputProblem_.empty()) add(inputProblem_);
    for (const std::string& problem : profileProblems_) add(problem);
    for (const std::string& problem : dataProblems_) add(problem);
    if (input_) {
        // The data's refusals are listed also while the profile is still missing.
        static const LabProfile kNoProfile;
        CertificateSource source =
            SourceOf(*input_, profile_ ? *profile_ : kNoProfile, dataFile_,
                     context_.inputPath.isEmpty() ? "unsaved text" : Local(context_.inputPath));
        const DialogData data = ApplyEdits(source.data, edits_);
        for (const std::string& refusal : data.refusals) add(refusal);
        source.data = data.data;
        source.known = context_.known;
        AssembledCertificate assembled = AssembleCertificate(source);
        for (const std::string& refusal : assembled.refusals) add(refusal);
        if (refusals_.isEmpty()) certificate = std::move(assembled.certificate);
    }
    refusalsLabel_->setText(certificate
                                ? "Nothing is missing: the certificate can be previewed and saved."
                                : "No certificate yet:");
    QString text;
    for (const QString& refusal : refusals_) text += (text.isEmpty() ? "" : "\n") + refusal;
    refusalsText_->setPlainText(text);
    refusalsText_->setVisible(!refusals_.isEmpty());
    preview_->setEnabled(certificate.has_value());
    save_->setEnabled(certificate.has_value());
    return certificate;
}

void CertificateDialog::ChooseProfile() {
    Guarded([this] {
        FileDialogSettings settings;
        settings.filter = "Lab profile (*.json);;All files (*)";
        settings.fileMustExist = true;
        settings.fileName = profileField_->text();
        const std::optional<QString> chosen = dialogs_.OpenFile(settings);
        if (!chosen) return;
        profileField_->setText(*chosen);
        LoadProfile();
        Assemble();
    });
}

void CertificateDialog::ChooseData() {
    Guarded([this] {
        FileDialogSettings settings;
        settings.filter = "Certificate data (*.json);;All files (*)";
        settings.fileMustExist = true;
        settings.fileName = dataField_->text();
        if (settings.fileName.isEmpty() && !context_.inputPath.isEmpty())
            settings.initialFolder = QFileInfo(context_.inputPath).path();
        const std::optional<QString> chosen = dialogs_.OpenFile(settings);
        if (!chosen) return;
        dataField_->setText(*chosen);
        LoadData();
        Refill();
        Assemble();
    });
}

void CertificateDialog::Preview() {
    Guarded([this] {
        std::optional<Certificate> certificate = Assemble();
        if (!certificate) return;
        certificate->number = kNumberPlaceholder;
        certificate->issueDate = GeneratedTime().substr(0, 10);
        QPrinter printer(QPrinter::HighResolution);
        SetCertificatePageLayout(printer);
        dialogs_.PrintPreview(printer, "Certificate preview: the number is taken when saved",
                              [this, &certificate](QPrinter& target) {
                                  PaintCertificate(target, *certificate,
                                                   CertificatePlot(*input_, *certificate),
                                                   kJsonPlaceholder);
                              });
    });
}

void CertificateDialog::SavePdf() {
    Guarded([this] {
        std::optional<Certificate> certificate = Assemble();
        if (!certificate) return;
        FileDialogSettings settings;
        settings.filter = "PDF document (*.pdf)";
        settings.defaultSuffix = "pdf";
        settings.fileName = SuggestedCertificateName(context_.inputPath);
        settings.overwritePrompt = true;
        const std::optional<QString> chosen = dialogs_.SaveFile(settings);
        if (!chosen) return;
        if (!chosen->endsWith(".pdf", Qt::CaseInsensitive))
            throw PlatformError("The certificate's file name must end in .pdf: " + Local(*chosen));
        const std::string pdfPath = Local(*chosen);
        // Never over the files it is made from; told before a number is taken.
        std::vector<FileId> inputs;
        for (const QString& path : {context_.inputPath, choice_.profile, choice_.data})
            if (!path.isEmpty())
                if (const std::optional<FileId> id = IdOfFile(Local(path))) inputs.push_back(*id);
        std::sort(inputs.begin(), inputs.end());
        for (const std::string& path : {pdfPath, TwinName(pdfPath)}) {
            const std::optional<FileId> id = IdOfFile(path);
            if (id && std::binary_search(inputs.begin(), inputs.end(), *id))
                throw PlatformError("Cannot create file " + path +
                                    ": it is a file this certificate is made from");
        }
        TakeCertificateNumber(*certificate, pdfPath);
        const CertificateDocuments documents =
            RenderCertificate(*certificate, CertificatePlot(*input_, *certificate));
        WriteRules rules;
        rules.atLink = AtLink::Replace;  // a link at the name is replaced, never written through
        rules.replace = true;            // the save dialog asked
        rules.inputs = &inputs;
        WriteCertificateFiles(pdfPath, documents, rules);
        saved_ = std::move(certificate);
        savedJsonSha256_ = Sha256Hex(documents.json);
        print_->setEnabled(true);
        status_->setText(
            QStringLiteral("Saved certificate %1 as %2, its twin %3 beside it.")
                .arg(Q(saved_->number), QDir::cleanPath(*chosen),
                     QFileInfo(QFile::decodeName(TwinName(pdfPath).c_str())).fileName()));
    });
}

void CertificateDialog::Print() {
    Guarded([this] {
        if (!saved_) return;
        if (!dialogs_.HasDefaultPrinter()) throw PlatformError(kNoDefaultPrinter);
        QPrinter printer(QPrinter::HighResolution);
        SetCertificatePageLayout(printer);
        printer.setDocName(Q("Calibration certificate " + saved_->number));
        if (!dialogs_.RunPrintDialog(printer)) return;
        PaintCertificate(printer, *saved_, CertificatePlot(*input_, *saved_), savedJsonSha256_);
    });
}

bool CertificateDialog::Guarded(const std::function<void()>& command) {
    return RunGuarded(dialogs_, command);
}

}  // namespace vemtra
