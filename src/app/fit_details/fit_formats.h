// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Export..." of the Fit details window: the fit as JSON, the point table as CSV and the
// coefficients as a C header, the same bytes vemtra-calc --format json|csv|c writes for the
// same input, order and offset (the core writes them for both); and the plots as PNG, SVG or
// PDF. Written with the core's safe write: a failure leaves an earlier file as it was.
//   ExportKindOf("/data/probe-fit.JSON") -> Json;  ".h" -> CHeader;  ".txt" -> none
#include <QString>
#include <optional>
#include <string>

#include "app/fit_details/fit_plot_data.h"
#include "core/calculation_run.h"
#include "core/fit_evidence.h"
#include "core/known_uncertainty.h"
#include "core/quantity_units.h"

namespace vemtra {

enum class ExportKind { Json, Csv, CHeader, Png, Svg, Pdf };

// The kind a file name asks for by its extension (case ignored), or none.
std::optional<ExportKind> ExportKindOf(const QString& fileName);

// The file dialog's filter: one entry a kind, JSON first.
QString ExportFilter();

struct ExportSource {
    const RunResult& run;
    const FitEvidence* evidence;  // nullptr when it could not be computed
    QString inputPath;            // empty when the text has no file
    int orderAsked = 2;
    // The fit with the uncertainties the window was given, and the columns' units: the same
    // additions vemtra-calc makes with its uncertainty options.
    const KnownUncertaintyFit* known = nullptr;
    const QuantityUnits* units = nullptr;
};

// The text of Json, Csv or CHeader. CSV and the C header need the evidence, as on the command
// line; without it they throw PlatformError.
std::string ExportText(ExportKind kind, const ExportSource& source);

// Writes source (or the plots of data) to fileName in the kind its extension names. Throws
// PlatformError: an unknown extension, a kind that cannot be written, or a failed write.
void ExportFile(const ExportSource& source, const FitPlotData& data, const QString& fileName);

}  // namespace vemtra
