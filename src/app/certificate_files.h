// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last steps of every certificate, shared by the headless command and the window: the
// number taken from the profile's counter (only once every check has passed, so a refusal
// costs none), the JSON twin and the PDF drawn, and both written safely.
#include <QByteArray>
#include <string>

#include "app/fit_details/fit_plot_data.h"
#include "core/certificate/certificate.h"
#include "core/certificate/certificate_input.h"
#include "core/document_file.h"

namespace vemtra {

// "dir/cert.pdf" -> "dir", "cert.pdf" -> "", "/cert.pdf" -> "/".
std::string FolderOf(const std::string& path);

// The issue date (today, or SOURCE_DATE_EPOCH's) and the next number from the profile's
// counter, a relative counter taken from the folder pdfPath is written to. Throws
// PlatformError when the counter cannot be used.
void TakeCertificateNumber(Certificate& certificate, const std::string& pdfPath);

// The residual chart of the certificate's fit (the weighted one when the points' uncertainties
// are known), its axes named with the certificate's units.
FitPlotData CertificatePlot(const CertificateInput& input, const Certificate& certificate);

struct CertificateDocuments {
    std::string json;
    QByteArray pdf;  // prints the SHA-256 of json
};
CertificateDocuments RenderCertificate(const Certificate& certificate, const FitPlotData& plot);

// Writes the PDF at pdfPath and its twin (TwinName) as rules say, the twin first and removed
// again when the PDF fails. False when rules keep existing files and one appeared meanwhile
// (nothing is left then). Throws
// PlatformError when a file cannot be written.
bool WriteCertificateFiles(const std::string& pdfPath, const CertificateDocuments& documents,
                           const WriteRules& rules);

}  // namespace vemtra
