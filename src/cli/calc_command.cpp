#include "cli/calc_command.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "cli/batch.h"
#include "cli/c_header.h"
#include "cli/coefficient_text.h"
#include "cli/fit_json.h"
#include "cli/input_run.h"
#include "cli/options.h"
#include "cli/point_table.h"
#include "cli/reading_evaluation.h"
#include "core/fit_evidence.h"
#include "core/platform_error.h"
#include "core/report_figures.h"

namespace vemtra::cli {
namespace {

void WriteText(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// An error as the error box words it, without the full stop the box adds.
int ReportPlatformError(std::FILE* err, std::string_view message) {
    WriteText(err, std::string(message) + "\n");
    return kExitPlatformError;
}

std::string CoefficientLines(const RunResult& result) {
    std::string text;
    for (int j = 0; j <= result.order; ++j)
        text +=
            "A[" + std::to_string(j) + "] = " + CoefficientText(result.coefficients[j + 1]) + "\n";
    return text;
}

// Writes the results where the options send them; an empty text writes nothing, so a failed
// run never replaces an earlier results file.
bool WriteResults(const CalcOptions& options, std::string_view bytes, std::FILE* out,
                  std::FILE* err) {
    if (bytes.empty()) return true;
    if (!options.output) {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (std::fflush(out) == 0 && written) return true;
        ReportPlatformError(err, kStreamWriteError);
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(options.output->c_str(), "wb"),
                                                         &std::fclose);
    if (!file) {
        ReportPlatformError(err, CannotCreateFile(*options.output));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (std::fclose(file.release()) == 0 && written) return true;
    ReportPlatformError(err, kStreamWriteError);
    return false;
}

int StatusOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Report:
            return kExitReport;
        case Outcome::InputError:
            return kExitInputError;
        case Outcome::Stopped:
        case Outcome::Unreadable:
            break;
    }
    return kExitPlatformError;
}

bool NeedsEvidence(const CalcOptions& options) {
    return options.format != OutputFormat::Report || options.evaluateFile.has_value();
}

// The results of one input in the form the options ask for; status may rise.
std::string Results(const CalcOptions& options, const InputRun& run, const FitEvidence* evidence,
                    int& status, std::FILE* err) {
    const std::string& input = options.inputs.front();
    const bool report = run.outcome == Outcome::Report;
    if (options.evaluateFile) {
        if (!report) return "";
        const ReadingsEvaluation evaluation =
            EvaluateReadingsFile(*options.evaluateFile, *evidence, options.extrapolate, err);
        if (!evaluation.error.empty()) {
            ReportPlatformError(err, evaluation.error);
            status = kExitPlatformError;
            return "";
        }
        if (evaluation.refused > 0) status = kExitInputError;
        return evaluation.csv;
    }
    switch (options.format) {
        case OutputFormat::Report:
            if (!options.coefficients) return run.paneBytes;
            return report ? CoefficientLines(run.result) : "";
        case OutputFormat::Json:
            return FitJsonText(FitJson({input, options.order, options.meOffset, status, &run,
                                        report ? evidence : nullptr}));
        case OutputFormat::Csv:
            return report ? PointTableCsv(run.result, evidence) : "";
        case OutputFormat::C:
            break;
    }
    if (!report) return "";
    CHeaderSource source{input, GeneratedTime(), FiguresOfReport(run.result).standardDeviation,
                         std::nullopt};
    if (evidence != nullptr && !evidence->singular) source.residualS = evidence->statistics.s;
    return CHeader(run.result, source);
}

}  // namespace

int RunCalcCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err) {
    const ParsedArguments parsed = ParseArguments(args);
    const CalcOptions& options = parsed.options;
    if (options.help) {
        WriteText(out, kUsageText);
        return kExitReport;
    }
    if (!parsed.error.empty()) {
        WriteText(err, "vemtra-calc: " + parsed.error + "\n" + kUsageText);
        return kExitUsage;
    }
    if (options.outputDir) {
        return RunBatch(
            {options.inputs, *options.outputDir, options.order, options.meOffset, options.force,
             options.tolerance, options.jobs, options.format == OutputFormat::Json},
            out, err);
    }

    // Message boxes go to standard error as they come; JSON keeps them all too.
    const std::size_t keep = options.format == OutputFormat::Json ? SIZE_MAX : 0;
    const InputRun run =
        RunInput(options.inputs.front(), options.order, options.meOffset, err, keep);
    if (!run.error.empty() && run.outcome == Outcome::Unreadable &&
        options.format != OutputFormat::Json)
        return ReportPlatformError(err, run.error);
    int status = StatusOf(run.outcome);

    std::string bytes;
    try {
        FitEvidence evidence;
        const bool withEvidence = run.outcome == Outcome::Report && NeedsEvidence(options);
        if (withEvidence) evidence = ComputeEvidence(run.result);
        bytes = Results(options, run, withEvidence ? &evidence : nullptr, status, err);
    } catch (const PlatformError& error) {
        ReportPlatformError(err, error.what());
        return kExitPlatformError;
    } catch (const std::bad_alloc&) {
        return ReportPlatformError(err, kOutOfMemory);
    }
    if (!run.error.empty()) ReportPlatformError(err, run.error);
    if (!WriteResults(options, bytes, out, err)) return kExitPlatformError;
    return status;
}

}  // namespace vemtra::cli
