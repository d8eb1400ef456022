// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/certificate_files.h"

#include <unistd.h>

#include "app/certificate_options.h"
#include "app/certificate_pdf.h"
#include "core/c_header.h"
#include "core/certificate/certificate_json.h"
#include "core/certificate/certificate_number.h"
#include "core/certificate/sha256.h"

namespace vemtra {

// Gives a certificate its date and number, renders it as JSON and PDF, and puts both on disk.
// Nothing is kept here between calls, so the order rests with the caller: TakeCertificateNumber
// fills the Certificate in place, then RenderCertificate reads it as it stands, with the chart
// from CertificatePlot. WriteCertificateFiles hands on the rendered bytes unchanged, because the
// PDF was built with the hash of that exact JSON text.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void TakeCertificateNumber(Certificate& certificate, const std::string& pdfPath) {
    certificate.issueDate = GeneratedTime().substr(0, 10);
    const unsigned long long n =
        NextCertificateNumber(CounterPath(certificate.lab, FolderOf(pdfPath)));
    certificate.number = FormatCertificateNumber(certificate.lab.numberPattern,
                                                 std::stoi(certificate.issueDate.substr(0, 4)), n);
}

FitPlotData CertificatePlot(const CertificateInput& input, const Certificate& certificate) {
    FitPlotData plot = MakePlotData(input.run.result, input.evidence ? &*input.evidence : nullptr);
    if (certificate.results.known) UseKnownFit(plot, input.run.result, *certificate.results.known);
    QuantityUnits units;
    units.raw.unit = certificate.data.rawUnit.value_or("");
    units.reference.unit = certificate.data.referenceUnit.value_or("");
    NameAxes(plot, units);
    return plot;
}

CertificateDocuments RenderCertificate(const Certificate& certificate, const FitPlotData& plot) {
    CertificateDocuments documents;
    documents.json = CertificateJsonText(certificate);
    documents.pdf = CertificatePdf(certificate, plot, Sha256Hex(documents.json));
    return documents;
}

bool WriteCertificateFiles(const std::string& pdfPath, const CertificateDocuments& documents,
                           const WriteRules& rules) {
    FileReplacement jsonFile(TwinName(pdfPath), rules);
    FileReplacement pdfFile(pdfPath, rules);
    // Both contents are handed over before the first Commit, so a Write that throws leaves neither
    // file committed.
    jsonFile.Write(documents.json);
    pdfFile.Write(std::string_view(documents.pdf.constData(),
                                   static_cast<std::size_t>(documents.pdf.size())));
    if (jsonFile.Commit() == WriteOutcome::Exists) return false;
    // A twin without its PDF would carry a number no certificate does: it goes when the PDF
    // cannot be written.
    const std::string twin = TwinName(pdfPath);
    // The twin is already in place here. A committed PDF keeps it, while an exception or an Exists
    // outcome unlinks it before leaving, so the caller never gets a twin alone as a success.
    try {
        if (pdfFile.Commit() != WriteOutcome::Exists) return true;
    } catch (...) {
        ::unlink(twin.c_str());
        throw;
    }
    ::unlink(twin.c_str());
    return false;
}

}  // namespace vemtra
