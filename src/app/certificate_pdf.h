// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certificate drawn as PDF with Qt's PDF writer: A4, PDF/A-1b (fonts embedded), the lines
// and pages as core/certificate/certificate_layout.h places them, the residual chart as the Fit
// details window draws it. A printer gets the same pages from the same drawing, so the paper is
// a copy of the archived PDF.
#include <QByteArray>
#include <string>

#include "app/fit_details/fit_plot_data.h"
#include "core/certificate/certificate.h"

class QPagedPaintDevice;

namespace vemtra {

// A4 portrait with the certificate's margins.
void SetCertificatePageLayout(QPagedPaintDevice& device);

// Draws every page on device (a QPdfWriter or a QPrinter, its page layout set here), at the
// device's resolution. Throws PlatformError when the device cannot be painted on.
void PaintCertificate(QPagedPaintDevice& device, const Certificate& certificate,
                      const FitPlotData& plot, const std::string& jsonSha256);

// jsonSha256: the SHA-256 of the JSON twin's bytes, printed under data integrity. Throws
// PlatformError when the PDF cannot be produced.
QByteArray CertificatePdf(const Certificate& certificate, const FitPlotData& plot,
                          const std::string& jsonSha256);

}  // namespace vemtra
