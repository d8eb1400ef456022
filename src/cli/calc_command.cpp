// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/calc_command.h"

#include <new>
#include <string>
#include <utility>

#include "cli/cli_host.h"
#include "cli/coefficient_text.h"
#include "cli/options.h"
#include "core/calculation_run.h"
#include "core/document_file.h"
#include "core/input_document.h"
#include "core/platform_error.h"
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
    LoadedDocument loaded = LoadInputDocument(path, Dash::StandardInput);
    if (!loaded.stop.empty()) throw PlatformError(loaded.stop);
    return std::move(loaded.document);
}

std::string CoefficientLines(const RunResult& result) {
    std::string text;
    for (int j = 0; j <= result.order; ++j)
        text +=
            "A[" + std::to_string(j) + "] = " + CoefficientText(result.coefficients[j + 1]) + "\n";
    return text;
}

// Writes the results where the options send them; an empty text writes nothing, so a failed
// run never replaces an earlier results file. A results file is written as the window's Write
// to file does: on any failure the earlier file stays as it was.
bool WriteResults(const CalcOptions& options, std::string_view bytes, std::FILE* out,
                  std::FILE* err) {
    if (bytes.empty()) return true;
    if (!options.output) {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (std::fflush(out) == 0 && written) return true;
        ReportPlatformError(err, kStreamWriteError);
        return false;
    }
    try {
        WriteFileSafely(*options.output, bytes);
        return true;
    } catch (const PlatformError& error) {
        ReportPlatformError(err, error.what());
        return false;
    }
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

    std::string coefficientLines;
    std::string_view bytes;
    if (!options.coefficients) {
        bytes = host.PaneBytes();
    } else if (status == kExitReport) {
        coefficientLines = CoefficientLines(result);
        bytes = coefficientLines;
    }
    if (!stopMessage.empty()) ReportPlatformError(err, stopMessage);
    if (!WriteResults(options, bytes, out, err)) return kExitPlatformError;
    return status;
}

}  // namespace vemtra::cli
