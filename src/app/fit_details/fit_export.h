// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The charts on paper and in files: "Save plots..." and the headless export write both charts
// into one picture (curve above, residuals below); "Print details" prints them on the first
// page and the evidence on the next.
//   PNG: 960 x 1080 pixels; SVG: the same size, vector; PDF: one A4 page, vector.
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/fit_details/fit_plot_data.h"
#include "core/document_file.h"

namespace vemtra {

class Dialogs;

// Size of one chart in a PNG or SVG file; the picture holds two, one above the other.
inline constexpr QSize kExportChartSize{960, 540};

enum class PlotFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension (case ignored), or none.
std::optional<PlotFormat> PlotFormatOf(const QString& fileName);

// The input's file name (or "text not saved"), the order and today's date (UTC;
// SOURCE_DATE_EPOCH replaces now, as for the C header).
QString PictureCaption(const QString& inputPath, int order);

// The picture's bytes. Throws PlatformError when the format cannot be produced.
QByteArray PlotBytes(const FitPlotData& data, PlotFormat format, const QString& caption);

// Writes the picture to fileName (format by extension). Throws PlatformError: an unknown
// extension, or the file cannot be written (an existing file is then left as it was).
void ExportPlots(const FitPlotData& data, const QString& fileName, const QString& caption);
// The same to a file-system name written with exactly its bytes (a name that is no valid
// UTF-8 stays as given), by the rules given (the headless export: a link at the name is
// replaced, never followed; an input is never replaced).
void ExportPlots(const FitPlotData& data, const std::string& path, const QString& caption,
                 const WriteRules& rules);

// Both charts, then the evidence lines (none: the evidence could not be computed), through
// the printer dialog. Throws PlatformError as the window's Print does.
void PrintDetails(const FitPlotData& data, const QString& caption,
                  const std::vector<std::string>& evidenceLines, Dialogs& dialogs);

}  // namespace vemtra
