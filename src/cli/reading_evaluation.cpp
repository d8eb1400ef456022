// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/reading_evaluation.h"

#include <memory>

#include "cli/reading_list.h"
#include "core/csv_text.h"
#include "core/escaped_text.h"
#include "core/number_format.h"
#include "core/platform_error.h"

namespace vemtra::cli {

ReadingColumns PredictionColumns(const FitEvidence& evidence, bool extrapolate, Coverage coverage) {
    return {
        {"line", "reading", "value", "u_c", "U", "k", "nu", "coverage", "range", "refusal"},
        [&evidence, extrapolate, coverage](long double reading, std::vector<std::string>& fields) {
            const EvaluationResult result = Evaluate(evidence, reading, extrapolate, coverage);
            if (!result.prediction) return result.refusal;
            const Prediction& p = *result.prediction;
            fields = {RoundTripText(p.value),
                      RoundTripText(p.curveUncertainty),
                      RoundTripText(p.expanded),
                      RoundTripText(p.k),
                      std::to_string(p.nu),
                      RoundTripText(p.coverageProbability),
                      p.extrapolated ? "extrapolated" : "calibrated"};
            return std::string();
        }};
}

ReadingColumns BudgetColumns(const ReadingCurve& curve, long double uReading, bool extrapolate,
                             CoverageRule rule) {
    return {{"line", "reading", "value", "u_curve", "u_reading", "u_common", "u_scatter",
             "u_combined", "U", "k", "nu_eff", "coverage", "range", "refusal"},
            [&curve, uReading, extrapolate, rule](long double reading,
                                                  std::vector<std::string>& fields) {
                const BudgetResult result = ReadingAt(curve, reading, uReading, extrapolate, rule);
                if (!result.budget) return result.refusal;
                const ReadingBudget& b = *result.budget;
                fields = {RoundTripText(b.value),
                          RoundTripText(b.curve),
                          RoundTripText(b.reading),
                          RoundTripText(b.common),
                          RoundTripText(b.scatter),
                          RoundTripText(b.combined),
                          RoundTripText(b.expanded),
                          RoundTripText(b.k),
                          b.nuEffective ? RoundTripText(*b.nuEffective) : "inf",
                          RoundTripText(b.coverage),
                          b.extrapolated ? "extrapolated" : "calibrated"};
                return std::string();
            }};
}

ReadingsEvaluation EvaluateReadings(std::FILE* list, const ReadingColumns& columns,
                                    const RecordSink& records, std::FILE* err) {
    ReadingsEvaluation evaluation;
    const std::size_t width = columns.header.size();
    records(CsvRecord(columns.header));
    std::string text;
    bool truncated = false;
    bool endless = false;
    std::size_t noReading = 0;  // lines in a row that held no number
    for (std::size_t number = 1; ReadLimitedLine(list, text, truncated, endless); ++number) {
        if (endless) {
            evaluation.error = "line " + std::to_string(number) + ": no line end within " +
                               std::to_string(kEndlessLine) + " bytes: not a list of readings";
            return evaluation;
        }
        const ReadingLine line = ParseReadingLine(text, truncated);
        if (line.kind == ReadingLine::Skip) continue;
        noReading = line.kind == ReadingLine::Refused ? noReading + 1 : 0;
        if (noReading == kNoReadingRun) {
            evaluation.error = "line " + std::to_string(number) + ": " +
                               std::to_string(kNoReadingRun) +
                               " lines in a row hold no number: not a list of readings";
            return evaluation;
        }
        std::vector<std::string> fields(width);
        fields[0] = std::to_string(number);
        std::string refusal = line.refusal;
        if (line.kind == ReadingLine::Reading) {
            fields[1] = RoundTripText(line.value);
            std::vector<std::string> values;
            refusal = columns.evaluate(line.value, values);
            if (refusal.empty() && values.size() == width - 3)
                std::move(values.begin(), values.end(), fields.begin() + 2);
        }
        if (!refusal.empty()) {
            fields[width - 1] = refusal;
            ++evaluation.refused;
            std::fprintf(err, "line %zu: %s\n", number, refusal.c_str());
        }
        records(CsvRecord(fields));
    }
    if (std::ferror(list)) evaluation.error = "Cannot read the readings";
    return evaluation;
}

ReadingsEvaluation EvaluateReadings(std::FILE* list, const FitEvidence& evidence, bool extrapolate,
                                    Coverage coverage, const RecordSink& records, std::FILE* err) {
    return EvaluateReadings(list, PredictionColumns(evidence, extrapolate, coverage), records, err);
}

ReadingsEvaluation EvaluateReadingsFile(const std::string& path, const ReadingColumns& columns,
                                        const RecordSink& records, std::FILE* err) {
    if (path == "-") return EvaluateReadings(stdin, columns, records, err);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        ReadingsEvaluation evaluation;
        evaluation.error = CannotOpenFile(EscapeControls(path));
        return evaluation;
    }
    return EvaluateReadings(file.get(), columns, records, err);
}

ReadingsEvaluation EvaluateReadingsFile(const std::string& path, const FitEvidence& evidence,
                                        bool extrapolate, Coverage coverage,
                                        const RecordSink& records, std::FILE* err) {
    return EvaluateReadingsFile(path, PredictionColumns(evidence, extrapolate, coverage), records,
                                err);
}

}  // namespace vemtra::cli
