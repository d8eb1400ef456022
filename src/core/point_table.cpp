// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/point_table.h"

#include <cmath>

#include "core/calibration_curve.h"
#include "core/csv_text.h"
#include "core/known_uncertainty.h"
#include "core/number_format.h"
#include "core/report.h"
#include "core/report_figures.h"

namespace vemtra {
namespace {

std::string Optional(const std::optional<long double>& value) {
    return value ? RoundTripText(*value) : std::string();
}

std::string WeightedTable(const RunResult& run, const KnownUncertaintyFit& known) {
    std::string csv =
        CsvRecord({"point", "line", "raw", "x", "reference", "calculated", "difference",
                   "studentized_residual", "u_c", "u_reference", "u_raw"});
    const PointUncertainties& u = known.uncertainties;
    const long double common2 = known.curve.common * known.curve.common;
    for (std::size_t k = 0; k < run.points.size(); ++k) {
        const FitPoint& point = run.points[k];
        const long double calculated = CurveValue(known.curve, point.x);
        std::optional<long double> studentized;
        if (known.outliers && k < known.outliers->studentized.size() &&
            known.outliers->studentized[k])
            studentized = -*known.outliers->studentized[k];  // the sign of the difference
        csv += CsvRecord({
            std::to_string(k + 1),
            std::to_string(point.line),
            RoundTripText(point.raw),
            RoundTripText(point.x),
            RoundTripText(point.y),
            RoundTripText(calculated),
            RoundTripText(calculated - point.y),
            Optional(studentized),
            RoundTripText(std::sqrt(CurveVariance(known.curve, point.x) + common2)),
            k < u.ref.size() ? RoundTripText(u.ref[k]) : "",
            k < u.raw.size() ? RoundTripText(u.raw[k]) : "",
        });
    }
    return csv;
}

}  // namespace

std::string PointTableCsv(const RunResult& run, const FitEvidence* evidence,
                          const KnownUncertaintyFit* known) {
    if (known != nullptr && known->error.empty()) return WeightedTable(run, *known);
    std::string csv = CsvRecord({"point", "line", "raw", "x", "reference", "calculated",
                                 "difference", "standardized_residual", "u_c"});
    const bool withEvidence = evidence != nullptr && evidence->unavailable.empty() &&
                              !evidence->singular && evidence->points.size() == run.points.size();
    for (std::size_t k = 0; k < run.points.size(); ++k) {
        const FitPoint& point = run.points[k];
        const long double calculated = ReportCalculated(run, point.x);
        std::vector<std::string> fields = {
            std::to_string(k + 1),
            std::to_string(point.line),
            RoundTripText(point.raw),
            RoundTripText(point.x),
            RoundTripText(point.y),
            RoundTripText(calculated),
            RoundTripText(calculated - point.y),
            withEvidence ? Optional(evidence->points[k].standardized) : "",
            withEvidence ? Optional(evidence->points[k].curveUncertainty) : "",
        };
        csv += CsvRecord(fields);
    }
    return csv;
}

}  // namespace vemtra
