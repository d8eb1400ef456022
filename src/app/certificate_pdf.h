// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certificate drawn as PDF with Qt's PDF writer: A4, PDF/A-1b (fonts embedded), the lines
// and pages as core/certificate/certificate_layout.h places them, the residual chart as the Fit
// details window draws it.
#include <QByteArray>
#include <string>

#include "app/fit_details/fit_plot_data.h"
#include "core/certificate/certificate.h"

namespace vemtra {

// jsonSha256: the SHA-256 of the JSON twin's bytes, printed under data integrity. Throws
// PlatformError when the PDF cannot be produced.
QByteArray CertificatePdf(const Certificate& certificate, const FitPlotData& plot,
                          const std::string& jsonSha256);

}  // namespace vemtra
