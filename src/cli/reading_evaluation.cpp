// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/reading_evaluation.h"

#include <memory>

#include "cli/reading_list.h"
#include "core/csv_text.h"
#include "core/escaped_text.h"
#include "core/number_format.h"
#include "core/platform_error.h"

namespace vemtra::cli {

ReadingsEvaluation EvaluateReadings(std::FILE* list, const FitEvidence& evidence, bool extrapolate,
                                    Coverage coverage, const RecordSink& records, std::FILE* err) {
    ReadingsEvaluation evaluation;
    records(CsvRecord(
        {"line", "reading", "value", "u_c", "U", "k", "nu", "coverage", "range", "refusal"}));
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
        std::vector<std::string> fields(10);
        fields[0] = std::to_string(number);
        std::string refusal = line.refusal;
        if (line.kind == ReadingLine::Reading) {
            fields[1] = RoundTripText(line.value);
            const EvaluationResult result = Evaluate(evidence, line.value, extrapolate, coverage);
            if (result.prediction) {
                const Prediction& p = *result.prediction;
                fields[2] = RoundTripText(p.value);
                fields[3] = RoundTripText(p.curveUncertainty);
                fields[4] = RoundTripText(p.expanded);
                fields[5] = RoundTripText(p.k);
                fields[6] = std::to_string(p.nu);
                fields[7] = RoundTripText(p.coverageProbability);
                fields[8] = p.extrapolated ? "extrapolated" : "calibrated";
            } else {
                refusal = result.refusal;
            }
        }
        if (!refusal.empty()) {
            fields[9] = refusal;
            ++evaluation.refused;
            std::fprintf(err, "line %zu: %s\n", number, refusal.c_str());
        }
        records(CsvRecord(fields));
    }
    if (std::ferror(list)) evaluation.error = "Cannot read the readings";
    return evaluation;
}

ReadingsEvaluation EvaluateReadingsFile(const std::string& path, const FitEvidence& evidence,
                                        bool extrapolate, Coverage coverage,
                                        const RecordSink& records, std::FILE* err) {
    if (path == "-") return EvaluateReadings(stdin, evidence, extrapolate, coverage, records, err);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        ReadingsEvaluation evaluation;
        evaluation.error = CannotOpenFile(EscapeControls(path));
        return evaluation;
    }
    return EvaluateReadings(file.get(), evidence, extrapolate, coverage, records, err);
}

}  // namespace vemtra::cli
