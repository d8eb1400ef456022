// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fit_json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/exact_rounding.h"
#include "core/json_number.h"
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
                {"centred_condition_number", Number(s.centredConditionNumber)},
                {"covariance", Matrix(s.covariance)},
                {"correlation", Matrix(s.correlation)},
                {"uncertainty_unavailable",
                 s.uncertaintyWithheld.empty() ? Json(nullptr) : Json(s.uncertaintyWithheld)},
                {"outlier_rule", s.outlierRule},
                {"outlier_critical", Number(s.outlierCritical)}};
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
        {"no_recommendation",
         comparison.noRecommendation.empty() ? Json(nullptr) : Json(comparison.noRecommendation)},
        {"rows", std::move(rows)}};
}

// Why the exact evidence is missing, whenever it is: null only beside the whole evidence.
Json EvidenceUnavailable(const FitEvidence* evidence) {
    if (evidence == nullptr) return "the evidence could not be computed";
    if (!evidence->unavailable.empty()) return evidence->unavailable;
    if (evidence->singular) return std::string("singular: ") + kSingularReason;
    return nullptr;
}

// One row of "points", before it becomes JSON.
struct PointFields {
    int line = 0;
    long double raw = 0, x = 0, reference = 0, calculated = 0, difference = 0;
    const PointEvidence* evidence = nullptr;  // none without the exact evidence
};

// Whether the evidence holds a row for each of the run's points.
bool HasPointEvidence(const RunResult& run, const FitEvidence* evidence) {
    return evidence != nullptr && evidence->unavailable.empty() && !evidence->singular &&
           evidence->points.size() == run.points.size();
}

PointFields PointRow(const RunResult& run, const FitEvidence* evidence, bool pointEvidence,
                     std::size_t k) {
    const FitPoint& p = run.points[k];
    const long double calculated = ReportCalculated(run, p.x);
    return {p.line,
            p.raw,
            p.x,
            p.y,
            calculated,
            calculated - p.y,
            pointEvidence ? &evidence->points[k] : nullptr};
}

// One point's object, made in a buffer on the stack and appended at once: a dozen small appends
// a point to a text megabytes long cost more than its numbers.
class PointObject {
  public:
    template <std::size_t N>
    void Literal(const char (&text)[N]) {
        std::memcpy(end_, text, N - 1);
        end_ += N - 1;
    }
    void Integer(int value) { end_ = std::to_chars(end_, end_ + 16, value).ptr; }
    // The same text as Number(value).dump(): the nearest double in nlohmann's shortest form.
    void Number(long double value) {
        const double nearest = static_cast<double>(value);
        if (std::isfinite(nearest))
            end_ = JsonNumberChars(end_, nearest);
        else
            Literal("null");
    }
    void Number(const std::optional<long double>& value) {
        if (value)
            Number(*value);
        else
            Literal("null");
    }
    const char* Mark() const { return end_; }
    void Copy(const char* from, const char* to) {  // an earlier piece of this object once more
        const std::size_t size = static_cast<std::size_t>(to - from);
        std::memmove(end_, from, size);
        end_ += size;
    }
    void AppendTo(std::string& out) const {
        out.append(text_, static_cast<std::size_t>(end_ - text_));
    }

  private:
    // Eight numbers (JsonNumberChars wants kJsonNumberRoom each) and the members' names.
    char text_[8 * kJsonNumberRoom + 512];
    char* end_ = text_;
};

// Whether two values have the same nearest double, so the same text.
bool SameDouble(long double a, long double b) {
    const double x = static_cast<double>(a), y = static_cast<double>(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// "points" as the document's dump would lay it out (members of "fit" at four blanks), written
// straight away: a document of thousands of small objects takes most of the run's time.
void AppendPoints(TextBlocks& blocks, const RunResult& run, const FitEvidence* evidence) {
    std::string& out = blocks.text();
    const std::size_t count = run.points.size();
    if (count == 0) {
        out += "[]";
        return;
    }
    const bool pointEvidence = HasPointEvidence(run, evidence);
    out += "[\n";
    for (std::size_t k = 0; k < count; ++k) {
        const PointFields f = PointRow(run, evidence, pointEvidence, k);
        PointObject o;
        o.Literal("      {\n        \"line\": ");
        o.Integer(f.line);
        o.Literal(",\n        \"raw\": ");
        const char* rawStart = o.Mark();
        o.Number(f.raw);
        const char* rawEnd = o.Mark();
        o.Literal(",\n        \"x\": ");
        // Without the offset x is the raw reading: its text once more, not formatted again.
        if (SameDouble(f.raw, f.x))
            o.Copy(rawStart, rawEnd);
        else
            o.Number(f.x);
        o.Literal(",\n        \"reference\": ");
        o.Number(f.reference);
        o.Literal(",\n        \"calculated\": ");
        o.Number(f.calculated);
        o.Literal(",\n        \"difference\": ");
        o.Number(f.difference);
        o.Literal(",\n        \"standardized_residual\": ");
        if (f.evidence)
            o.Number(f.evidence->standardized);
        else
            o.Literal("null");
        o.Literal(",\n        \"studentized_residual\": ");
        if (f.evidence)
            o.Number(f.evidence->studentized);
        else
            o.Literal("null");
        o.Literal(",\n        \"u_c\": ");
        if (f.evidence)
            o.Number(f.evidence->curveUncertainty);
        else
            o.Literal("null");
        o.Literal(",\n        \"suspected_outlier\": ");
        if (!f.evidence)
            o.Literal("null");
        else if (f.evidence->suspectedOutlier)
            o.Literal("true");
        else
            o.Literal("false");
        if (k + 1 < count)
            o.Literal("\n      },\n");
        else
            o.Literal("\n      }\n");
        o.AppendTo(out);
        blocks.Spill();
    }
    out += "    ]";
}

Json Fit(const RunResult& run, const FitEvidence* evidence, bool withPoints) {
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

    Json points = Json::array();
    if (withPoints) {
        const bool pointEvidence = HasPointEvidence(run, evidence);
        for (std::size_t k = 0; k < run.points.size(); ++k) {
            const PointFields f = PointRow(run, evidence, pointEvidence, k);
            points.push_back(
                Json{{"line", f.line},
                     {"raw", Number(f.raw)},
                     {"x", Number(f.x)},
                     {"reference", Number(f.reference)},
                     {"calculated", Number(f.calculated)},
                     {"difference", Number(f.difference)},
                     {"standardized_residual",
                      f.evidence ? Number(f.evidence->standardized) : Json(nullptr)},
                     {"studentized_residual",
                      f.evidence ? Number(f.evidence->studentized) : Json(nullptr)},
                     {"u_c", f.evidence ? Number(f.evidence->curveUncertainty) : Json(nullptr)},
                     {"suspected_outlier",
                      f.evidence ? Json(f.evidence->suspectedOutlier) : Json(nullptr)}});
        }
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

Json Optional(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

Json UnitsJson(const QuantityUnits& units) {
    auto quantity = [](const Quantity& q) {
        return Json{{"name", Optional(q.name)}, {"unit", Optional(q.unit)}};
    };
    return Json{{"raw", quantity(units.raw)}, {"reference", quantity(units.reference)}};
}

bool NamesAnything(const QuantityUnits& units) {
    return !units.raw.name.empty() || !units.raw.unit.empty() || !units.reference.name.empty() ||
           !units.reference.unit.empty();
}

// Standard uncertainties from a covariance's diagonal; null without the matrix.
Json Diagonal(const std::vector<std::vector<long double>>& covariance) {
    if (covariance.empty()) return nullptr;
    Json values = Json::array();
    for (std::size_t k = 0; k < covariance.size(); ++k)
        values.push_back(covariance[k][k] >= 0 ? Number(std::sqrt(covariance[k][k]))
                                               : Json(nullptr));
    return values;
}

Json ChiSquaredOrders(const WeightedOrderComparison& comparison) {
    Json rows = Json::array();
    for (const WeightedOrderRow& row : comparison.rows)
        rows.push_back(Json{{"order", row.order},
                            {"nu", row.nu},
                            {"chi_squared", Number(row.chiSquared)},
                            {"consistency_p_value", Number(row.consistency)},
                            {"chi_squared_drop", Number(row.drop)},
                            {"p_value", Number(row.pValue)}});
    return Json{
        {"test", "chi-squared difference"},
        {"recommended", comparison.recommended == 0 ? Json(nullptr) : Json(comparison.recommended)},
        {"rows", std::move(rows)}};
}

Json OutliersJson(const KnownUncertaintyFit& fit) {
    if (!fit.outliers) return nullptr;
    const OutlierCheck& check = *fit.outliers;
    Json flagged = Json::array();
    for (const std::size_t i : check.flagged) {
        // The sign of calculated - reference, as every difference in the document.
        Json t = nullptr;
        if (i < check.studentized.size() && check.studentized[i])
            t = Number(-*check.studentized[i]);
        flagged.push_back(Json{{"line", i < fit.lines.size() ? fit.lines[i] : 0},
                               {"studentized_residual", std::move(t)}});
    }
    return Json{{"rule", check.rule},
                {"critical", Number(check.critical)},
                {"flagged", std::move(flagged)}};
}

Json WeightedJson(const KnownUncertaintyFit& fit) {
    const bool made = fit.error.empty();
    Json coefficients = Json::array();
    for (std::size_t k = 0; made && k < fit.coefficients.size(); ++k) {
        // Least squares: the exact solution rounded once; distance regression: its 80-bit values.
        const long double value =
            fit.method == "wls" && fit.exact
                ? RoundRational(ExactCoefficient(*fit.exact, static_cast<int>(k)))
                : fit.coefficients[k];
        coefficients.push_back(Exact80(value));
    }
    auto when = [made](Json value) { return made ? std::move(value) : Json(nullptr); };
    return Json{{"unavailable", made ? Json(nullptr) : Json(fit.error)},
                {"method", Optional(fit.method)},
                {"order", fit.order},
                {"n", fit.n},
                {"p", fit.p},
                {"nu", fit.nu},
                {"coefficients", when(std::move(coefficients))},
                {"uncertainties", when(Diagonal(fit.covariance))},
                {"scaled_uncertainties", when(Diagonal(fit.scaledCovariance))},
                {"covariance", when(Matrix(fit.covariance))},
                {"scaled_covariance", when(Matrix(fit.scaledCovariance))},
                {"chi_squared", when(Number(fit.chiSquared))},
                {"p_value", when(Number(fit.pValue))},
                {"consistent", when(fit.consistent ? Json(*fit.consistent) : Json(nullptr))},
                {"iterations", when(fit.iterations)},
                {"converged", when(fit.converged)},
                {"common_uncertainty", when(Number(fit.uncertainties.common))},
                {"order_comparison", when(ChiSquaredOrders(fit.orders))},
                {"outliers", when(OutliersJson(fit))}};
}

Json ReadingJson(const EvaluatedReading& reading) {
    const bool forward = reading.direction == ReadingDirection::Forward;
    Json result{{"kind", forward ? "forward" : "inverse"},
                {"typed", reading.typed},
                {"reading", Number(reading.reading)},
                {"u_reading", Number(reading.uncertainty)}};
    const std::optional<ReadingBudget>& b = reading.result.budget;
    auto field = [&b](auto member) { return b ? Number((*b).*member) : Json(nullptr); };
    result["value"] = field(&ReadingBudget::value);
    result["sensitivity"] = field(&ReadingBudget::sensitivity);
    result["terms"] = b ? Json{{"curve", Number(b->curve)},
                               {"reading", Number(b->reading)},
                               {"common", Number(b->common)},
                               {"scatter", Number(b->scatter)}}
                        : Json(nullptr);
    result["combined"] = field(&ReadingBudget::combined);
    result["nu_effective"] = b ? Number(b->nuEffective) : Json(nullptr);
    result["k"] = field(&ReadingBudget::k);
    result["coverage"] = field(&ReadingBudget::coverage);
    result["expanded"] = field(&ReadingBudget::expanded);
    result["extrapolated"] = b ? Json(b->extrapolated) : Json(nullptr);
    result["refusal"] = b ? Json(nullptr) : Json(reading.result.refusal);
    return result;
}

// The members that only some calls give, before "points" (which stays the last member, where
// FitJsonText writes the rows).
Json WithAdditions(Json fit, const FitJsonSource& source) {
    const bool units = source.units != nullptr && NamesAnything(*source.units);
    if (!units && source.weighted == nullptr && source.readings.empty()) return fit;
    Json points = std::move(fit["points"]);
    fit.erase("points");
    if (units) fit["units"] = UnitsJson(*source.units);
    if (source.weighted != nullptr) fit["weighted"] = WeightedJson(*source.weighted);
    if (!source.readings.empty()) {
        Json readings = Json::array();
        for (const EvaluatedReading& reading : source.readings)
            readings.push_back(ReadingJson(reading));
        fit["readings"] = std::move(readings);
    }
    fit["points"] = std::move(points);
    return fit;
}

Json Document(const FitJsonSource& source, bool withPoints) {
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
                {"fit", report ? WithAdditions(Fit(run.result, source.evidence, withPoints), source)
                               : Json(nullptr)}};
}

}  // namespace

Json FitJson(const FitJsonSource& source) {
    return Document(source, true);
}

std::string FitJsonText(const nlohmann::ordered_json& document) {
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void WriteFitJson(const FitJsonSource& source, const TextWriter& write) {
    const std::string frame =
        Document(source, false)
            .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (source.run->outcome != Outcome::Report) {
        write(frame + "\n");
        return;
    }
    // "points" is the last member of "fit", the document's last member: its empty array is
    // replaced by the rows, written straight into the text.
    const std::size_t at = frame.rfind("\"points\": []") + std::string_view("\"points\": ").size();
    TextBlocks blocks(write);
    blocks.text().append(frame, 0, at);
    AppendPoints(blocks, source.run->result, source.evidence);
    blocks.text().append(frame, at + 2).append("\n");
    blocks.Flush();
}

std::string FitJsonText(const FitJsonSource& source) {
    std::string text;
    text.reserve(4096 + source.run->result.points.size() * 400);
    WriteFitJson(source, [&text](std::string_view block) { text.append(block); });
    return text;
}

}  // namespace vemtra
