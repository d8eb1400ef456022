// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Fit details window's "Certificate" dialog: the lab profile and an optional data file, a
// field for every item of the calibration's data (the data file's, under the input's comment
// lines; the user's edits win), the refusals listed live, then Preview (the pages as they will
// print, the number a placeholder since it is taken only when saved), Save PDF (the number
// taken, the PDF and its JSON twin written) and Print (the certificate just saved, the same
// number, on paper: a copy of the archived PDF). Every box goes through Dialogs.
#include <QDialog>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/fit_details/fit_plot_data.h"
#include "core/certificate/certificate.h"
#include "core/certificate/certificate_input.h"
#include "core/known_uncertainty.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vemtra {

class Dialogs;

// What the window gives the dialog.
struct CertificateContext {
    QString inputPath;                   // the file the editor's text came from; empty: none
    std::optional<std::string> runText;  // the text the last run calculated (FitSource)
    int order = 2;                       // as the last run was asked
    bool offset = false;
    std::optional<CertificateUncertainties> known;  // the window's applied uncertainties
};

// The files last chosen, kept by the window while the program runs.
struct CertificateChoice {
    QString profile, data;
};

// The text the certificate names as calculated: the file's own bytes when the run calculated
// the file's text (whatever its line ends), else the run's text. Its hash is then printed
// beside the file's only when the two differ.
std::string TextCalculated(const std::optional<std::string>& fileBytes, const std::string& runText);

// The placeholder the preview prints where the number will stand.
inline constexpr const char* kNumberPlaceholder = "[number taken when saved]";

class CertificateDialog : public QDialog {
    Q_OBJECT
  public:
    CertificateDialog(const CertificateContext& context, CertificateChoice& choice,
                      Dialogs& dialogs, QWidget* parent = nullptr);
    ~CertificateDialog() override;

    // What stops a certificate now, one per line; empty when none.
    QStringList refusals() const { return refusals_; }
    // The certificate last saved, as it was written.
    const std::optional<Certificate>& saved() const { return saved_; }

  public slots:
    void Preview();
    void SavePdf();
    void Print();
    void ChooseProfile();
    void ChooseData();

  private:
    void Build();
    void ReadInput();
    void LoadProfile();
    void LoadData();
    // The fields the user has not edited, from the data file under the comment lines.
    void Refill();
    // The certificate as the fields give it now; refusals_ and the buttons follow it.
    std::optional<Certificate> Assemble();
    bool Guarded(const std::function<void()>& command);

    CertificateContext context_;
    CertificateChoice& choice_;
    Dialogs& dialogs_;
    std::unique_ptr<CertificateInput> input_;  // the run the source points into
    std::string inputProblem_;
    std::optional<LabProfile> profile_;
    std::vector<std::string> profileProblems_;
    CertificateData dataFile_;
    std::vector<std::string> dataProblems_;
    std::map<std::string, std::string> edits_;  // key -> text, the fields the user changed
    bool filling_ = false;
    QStringList refusals_;
    std::optional<Certificate> saved_;
    std::string savedJsonSha256_;

    QLineEdit* profileField_;
    QLineEdit* dataField_;
    std::map<std::string, QWidget*> fields_;  // QLineEdit or QPlainTextEdit, by key
    QLabel* refusalsLabel_;
    QPlainTextEdit* refusalsText_;
    QLabel* status_;
    QPushButton* preview_;
    QPushButton* save_;
    QPushButton* print_;
};

}  // namespace vemtra
