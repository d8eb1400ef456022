// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_formats.h"

#include <QFile>
#include <QFileInfo>

#include "app/fit_details/fit_export.h"
#include "core/c_header.h"
#include "core/document_file.h"
#include "core/exit_status.h"
#include "core/fit_json.h"
#include "core/input_run.h"
#include "core/platform_error.h"
#include "core/point_table.h"

namespace vemtra {
namespace {

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

const FitEvidence& Needed(const ExportSource& source, const char* what) {
    if (source.evidence == nullptr)
        throw PlatformError(std::string("Cannot export ") + what +
                            ": the fit evidence could not be computed");
    return *source.evidence;
}

}  // namespace

std::optional<ExportKind> ExportKindOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "json") return ExportKind::Json;
    if (suffix == "csv") return ExportKind::Csv;
    if (suffix == "h") return ExportKind::CHeader;
    if (suffix == "png") return ExportKind::Png;
    if (suffix == "svg") return ExportKind::Svg;
    if (suffix == "pdf") return ExportKind::Pdf;
    return std::nullopt;
}

QString ExportFilter() {
    return "Fit as JSON (*.json);;Point table as CSV (*.csv);;Coefficients as C header (*.h);;"
           "PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)";
}

std::string ExportText(ExportKind kind, const ExportSource& source) {
    const std::string input = Local(source.inputPath);
    switch (kind) {
        case ExportKind::Json: {
            // The run as vemtra-calc makes it of the same file: a report has no message boxes.
            InputRun run;
            run.outcome = Outcome::Report;
            run.result = source.run;
            const int status = source.evidence != nullptr ? kExitReport : kExitPlatformError;
            FitJsonSource json{input, source.orderAsked, source.run.offset, status,
                               &run,  source.evidence};
            json.weighted = source.known;
            json.units = source.units;
            return FitJsonText(FitJson(json));
        }
        case ExportKind::Csv:
            if (source.known != nullptr && !source.known->error.empty())
                throw PlatformError("No point table: no weighted fit: " + source.known->error);
            return PointTableCsv(source.run, &Needed(source, "the point table"), source.known);
        case ExportKind::CHeader:
            if (const std::string refusal =
                    CHeaderRefusal(source.run, source.evidence, source.known);
                !refusal.empty())
                throw PlatformError("No C header: " + refusal);
            return CHeaderOf(source.run, &Needed(source, "a C header"), input, source.known);
        case ExportKind::Png:
        case ExportKind::Svg:
        case ExportKind::Pdf:
            break;
    }
    throw PlatformError("Cannot export a picture as text");
}

void ExportFile(const ExportSource& source, const FitPlotData& data, const QString& fileName) {
    const std::optional<ExportKind> kind = ExportKindOf(fileName);
    if (!kind) {
        throw PlatformError("Cannot export as " + QFileInfo(fileName).fileName().toStdString() +
                            ": the name must end in .json, .csv, .h, .png, .svg or .pdf");
    }
    if (*kind == ExportKind::Png || *kind == ExportKind::Svg || *kind == ExportKind::Pdf) {
        ExportPlots(data, fileName, PictureCaption(source.inputPath, data.order));
        return;
    }
    WriteFileSafely(Local(fileName), ExportText(*kind, source));
}

}  // namespace vemtra
