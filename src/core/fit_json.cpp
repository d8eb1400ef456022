// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fit_json.h"

#include <cmath>

#include "core/number_format.h"
#include "core/report.h"
#include "core/report_figures.h"
#include "core/text.h"

namespace vemtra {
namespace {

using Json = nlohmann::ordered_json;

// The nearest double; JSON has no infinity, so a value beyond the double range is null.
Json Number(long double value) {
    const double nearest = static_cast<double>(value);
    if (!std::isfinite(nearest)) return nullptr;
    return nearest;
}

Json Number(const std::optional<long double>& value) {
    return value ? Number(*value) : Json(nullptr);
}

// A coefficient: the nearest double and the text of the exact 80-bit value.
Json Exact80(long double value) {
    return Json{{"value", Number(value)}, {"text", Exponent21(value)}};
}

Json Matrix(const std::vector<std::vector<long double>>& rows) {
    if (rows.empty()) return nullptr;
    Json matrix = Json::array();
    for (const auto& row : rows) {
        Json values = Json::array();
        for (const long double value : row) values.push_back(Number(value));
        matrix.push_back(std::move(values));
    }
    return matrix;
}

Json Statistics(const FitStatistics& s) {
    return Json{{"n", s.n},
                {"p", s.p},
                {"nu", s.nu},
                {"rss", Number(s.rss)},
                {"s", Number(s.s)},
                {"r_squared", Number(s.rSquared)},
                {"adjusted_r_squared", Number(s.adjustedRSquared)},
                {"max_abs_difference", Number(s.maxAbsDifference)},
                {"max_abs_difference_point",
                 s.maxAbsDifferencePoint < 0 ? Json(nullptr) : Json(s.maxAbsDifferencePoint)},
                {"condition_number", Number(s.conditionNumber)},
                {"covariance", Matrix(s.covariance)},
                {"correlation", Matrix(s.correlation)},
                {"uncertainty_unavailable",
                 s.uncertaintyWithheld.empty() ? Json(nullptr) : Json(s.uncertaintyWithheld)}};
}

Json Orders(const OrderComparison& comparison) {
    Json rows = Json::array();
    for (const OrderRow& row : comparison.rows)
        rows.push_back(Json{{"order", row.order},
                            {"nu", row.nu},
                            {"s", Number(row.s)},
                            {"adjusted_r_squared", Number(row.adjustedRSquared)},
                            {"max_abs_difference", Number(row.maxAbsDifference)},
                            {"f_statistic", Number(row.fStatistic)},
                            {"p_value", Number(row.pValue)}});
    return Json{
        {"recommended", comparison.recommended == 0 ? Json(nullptr) : Json(comparison.recommended)},
        {"no_recommendation", comparison.noRecommendation.empty()
                                  ? Json(nullptr)
                                  : Json(comparison.noRecommendation)},
        {"rows", std::move(rows)}};
}

// Why the exact evidence is missing, whenever it is: null only beside the whole evidence.
Json EvidenceUnavailable(const FitEvidence* evidence) {
    if (evidence == nullptr) return "the evidence could not be computed";
    if (!evidence->unavailable.empty()) return evidence->unavailable;
    if (evidence->singular) return std::string("singular: ") + kSingularReason;
    return nullptr;
}

Json Fit(const RunResult& run, const FitEvidence* evidence) {
    const ReportFigures figures = FiguresOfReport(run);
    const bool computed = evidence != nullptr && evidence->unavailable.empty();
    const bool exact = computed && !evidence->singular;

    const auto [rawMin, rawMax] = RawReadingRange(run);

    Json coefficients = Json::array();
    for (int j = 0; j <= run.order; ++j) {
        const CoefficientEvidence* c =
            exact && static_cast<std::size_t>(j) < evidence->coefficients.size()
                ? &evidence->coefficients[static_cast<std::size_t>(j)]
                : nullptr;
        coefficients.push_back(Json{{"power", j},
                                    {"report", Exact80(run.coefficients[j + 1])},
                                    {"exact", c ? Exact80(c->exact) : Json(nullptr)},
                                    {"trust_digits", c ? Json(c->trustDigits) : Json(nullptr)},
                                    {"uncertainty", c ? Number(c->uncertainty) : Json(nullptr)}});
    }

    const bool pointEvidence = exact && evidence->points.size() == run.points.size();
    Json points = Json::array();
    for (std::size_t k = 0; k < run.points.size(); ++k) {
        const FitPoint& p = run.points[k];
        const long double calculated = ReportCalculated(run, p.x);
        const PointEvidence* e = pointEvidence ? &evidence->points[k] : nullptr;
        points.push_back(
            Json{{"line", p.line},
                 {"raw", Number(p.raw)},
                 {"x", Number(p.x)},
                 {"reference", Number(p.y)},
                 {"calculated", Number(calculated)},
                 {"difference", Number(calculated - p.y)},
                 {"standardized_residual", e ? Number(e->standardized) : Json(nullptr)},
                 {"u_c", e ? Number(e->curveUncertainty) : Json(nullptr)},
                 {"suspected_outlier", e ? Json(e->suspectedOutlier) : Json(nullptr)}});
    }

    return Json{
        {"order", run.order},
        {"n", figures.n},
        {"raw_min", Number(rawMin)},
        {"raw_max", Number(rawMax)},
        {"coefficients", std::move(coefficients)},
        {"standard_deviation", Number(figures.standardDeviation)},
        {"evidence_unavailable", EvidenceUnavailable(evidence)},
        {"singular", evidence != nullptr ? Json(evidence->singular) : Json(nullptr)},
        {"statistics", exact ? Statistics(evidence->statistics) : Json(nullptr)},
        {"order_comparison", evidence != nullptr ? Orders(evidence->orders) : Json(nullptr)},
        {"points", std::move(points)}};
}

}  // namespace

Json FitJson(const FitJsonSource& source) {
    const InputRun& run = *source.run;
    Json messages = Json::array();
    for (const std::string& message : run.messages) messages.push_back(Latin1ToUtf8(message));
    const bool report = run.outcome == Outcome::Report;
    return Json{{"schema", kFitSchema},
                {"input", source.inputPath},
                {"outcome", OutcomeName(run.outcome)},
                {"exit_status", source.exitStatus},
                {"messages", std::move(messages)},
                {"error", run.error.empty() ? Json(nullptr) : Json(run.error)},
                {"order_asked", source.orderAsked},
                {"offset", source.offsetAsked ? Json(32768) : Json(0)},
                {"fit", report ? Fit(run.result, source.evidence) : Json(nullptr)}};
}

std::string FitJsonText(const nlohmann::ordered_json& document) {
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace vemtra
