// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/calc_command.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "cli/cli_host.h"
#include "cli/coefficient_text.h"
#include "cli/options.h"
#include "core/calculation_run.h"
#include "core/evidence_text.h"
#include "core/fit_evidence.h"
#include "core/input_document.h"
#include "core/platform_error.h"
#include "core/self_test.h"
#include "core/version.h"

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

// Loads the file as Open does: its lines, and the header conversion of an IN file.
DocumentText LoadDocument(const std::string& path) {
    DocumentText document = SplitDocumentText(ReadInputFile(path));
    if (IsInFileName(path)) {
        int replacedLines = 0;
        ConvertInDocument(document, replacedLines);
    }
    return document;
}

std::string CoefficientLines(const RunResult& result) {
    std::string text;
    for (int j = 0; j <= result.order; ++j)
        text +=
            "A[" + std::to_string(j) + "] = " + CoefficientText(result.coefficients[j + 1]) + "\n";
    return text;
}

void AppendLines(std::string& bytes, const std::vector<std::string>& lines, const char* lineEnd) {
    for (const std::string& line : lines) bytes += line + lineEnd;
}

// The blocks asked for after the report (or the coefficient lines), each set off by an empty
// line. Returns false when something asked for could not be given.
bool AppendEvidence(const CalcOptions& options, const FitEvidence& evidence, std::string& bytes,
                    const char* lineEnd) {
    const std::string blank = std::string(lineEnd) + lineEnd;
    auto separate = [&] {
        if (!bytes.empty() && !bytes.ends_with(blank)) bytes += lineEnd;
    };
    if (options.evidence) {
        separate();
        AppendLines(bytes, EvidenceLines(evidence), lineEnd);
    }
    bool allGiven = evidence.unavailable.empty();
    if (!allGiven && options.compareOrders && !options.evidence) {
        separate();
        bytes += "Order comparison not computed: " + evidence.unavailable + "." + lineEnd;
    } else if (allGiven && (options.evidence || options.compareOrders)) {
        separate();
        AppendLines(bytes, OrderComparisonLines(evidence.orders), lineEnd);
    }
    if (!options.readings.empty()) {
        separate();
        for (const Reading& reading : options.readings) {
            const EvaluationResult result =
                Evaluate(evidence, reading.value, options.extrapolate, options.coverage);
            std::string line = EvaluationLine(reading.value, result);
            if (!result.prediction) {
                allGiven = false;
                if (result.refusal.find("outside") != std::string::npos)
                    line += " (--extrapolate evaluates it anyway)";
            }
            bytes += line + lineEnd;
        }
    }
    return allGiven;
}

std::string ExactCoefficientLines(const FitEvidence& evidence) {
    std::string text;
    for (const CoefficientEvidence& c : evidence.coefficients)
        text += "A[" + std::to_string(c.power) + "] = " + CoefficientText(c.exact) + "\n";
    return text;
}

bool NeedsEvidence(const CalcOptions& options) {
    return options.exact || options.evidence || options.compareOrders || !options.readings.empty();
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

}  // namespace

int RunCalcCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err) {
    const ParsedArguments parsed = ParseArguments(args);
    const CalcOptions& options = parsed.options;
    if (options.help) {
        WriteText(out, kUsageText);
        return kExitReport;
    }
    if (options.version) {
        WriteText(out, "vemtra-calc " VEMTRA_VERSION "\n");
        return kExitReport;
    }
    if (!parsed.error.empty()) {
        WriteText(err, "vemtra-calc: " + parsed.error + "\n" + kUsageText);
        return kExitUsage;
    }

    if (options.selfTest) {
        const SelfTestResult result = RunSelfTest();
        if (!WriteResults(options, SelfTestText(result), out, err)) return kExitPlatformError;
        return result.passed ? kExitReport : kExitSelfTestFailed;
    }

    DocumentText document;
    try {
        document = LoadDocument(options.input);
    } catch (const PlatformError& error) {
        return ReportPlatformError(err, error.what());
    } catch (const std::bad_alloc&) {
        return ReportPlatformError(err, kOutOfMemory);
    }

    // A freshly started window: nothing in the pane, the order item as asked.
    CliHost host(document, options.order - 1, options.meOffset, err);
    int status = kExitReport;
    std::string stopMessage;
    RunResult result{};
    try {
        result = CalculationRun(host);
        status = result.ending == RunEnding::Report ? kExitReport : kExitInputError;
    } catch (const PlatformError& error) {
        status = kExitPlatformError;
        stopMessage = error.what();
    } catch (const std::bad_alloc&) {
        status = kExitPlatformError;
        stopMessage = kOutOfMemory;
    }

    // The additions come only after a report, computed from the points the run used; without
    // them the output is the report's bytes as they are.
    std::optional<FitEvidence> evidence;
    if (status == kExitReport && NeedsEvidence(options)) {
        try {
            evidence = ComputeEvidence(result);
        } catch (const PlatformError& error) {
            status = kExitPlatformError;
            stopMessage = error.what();
        }
    }

    std::string composed;
    std::string_view bytes;
    const char* lineEnd = "\r\n";  // as the report's lines end
    if (!options.coefficients) {
        bytes = host.PaneBytes();
    } else if (status == kExitReport) {
        lineEnd = "\n";
        if (!options.exact) {
            composed = CoefficientLines(result);
        } else if (evidence->singular) {
            status = kExitRefused;
            stopMessage = "no exact coefficients: fewer distinct rawdata values than coefficients";
        } else {
            composed = ExactCoefficientLines(*evidence);
        }
        bytes = composed;
    }
    if (evidence && status == kExitReport) {
        if (!options.coefficients) composed = host.PaneBytes();
        if (!AppendEvidence(options, *evidence, composed, lineEnd)) status = kExitRefused;
        bytes = composed;
    }
    if (!stopMessage.empty()) ReportPlatformError(err, stopMessage);
    if (!WriteResults(options, bytes, out, err)) return kExitPlatformError;
    return status;
}

}  // namespace vemtra::cli
