// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export_plots_command.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "app/fit_export.h"
#include "app/fit_plot_data.h"
#include "cli/calc_command.h"
#include "cli/cli_host.h"
#include "cli/export_plots_options.h"
#include "core/compact_document.h"
#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/fit_evidence.h"
#include "core/input_document.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

int Fail(const std::string& message, int status) {
    std::fputs(("vemtra: " + EscapeControls(message) + "\n").c_str(), stderr);
    return status;
}

void Note(const std::string& message) {
    std::fputs(("vemtra: " + message + "\n").c_str(), stderr);
}

}  // namespace

int ExportPlotsOf(const std::vector<std::string_view>& args) {
    const cli::ParsedExportPlots parsed = cli::ParseExportPlotsArguments(args);
    if (!parsed.error.empty())
        return Fail(parsed.error + "\n" + cli::kExportPlotsUsage, cli::kExitUsage);
    const cli::ExportPlotsOptions& options = parsed.options;
    try {
        const CompactDocument document = LoadCompactInput(options.input, InputKind::Any);
        cli::CliHost host(document, options.order - 1, options.meOffset, stderr);
        const RunResult run = CalculationRun(host);
        if (run.ending != RunEnding::Report)
            return Fail("the run ended without a report: no plots written", cli::kExitInputError);
        std::optional<FitEvidence> evidence;
        std::string evidenceError;
        try {
            evidence = ComputeEvidence(run);
        } catch (const PlatformError& error) {
            evidenceError = error.what();
        }
        // The charts need no evidence; without it they lack only s and the outliers.
        if (!evidence) Note("no fit evidence (" + evidenceError + "): plots without s");
        // The name is the user's bytes, but the file at it one this command makes: a link there
        // is replaced, not followed; the input is never replaced.
        std::vector<FileId> inputs;
        if (const std::optional<FileId> id = IdOfFile(options.input)) inputs.push_back(*id);
        WriteRules rules;
        rules.atLink = AtLink::Replace;
        rules.inputs = &inputs;
        ExportPlots(MakePlotData(run, evidence ? &*evidence : nullptr), options.output, rules);
    } catch (const PlatformError& error) {
        return Fail(error.what(), cli::kExitPlatformError);
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemory, cli::kExitPlatformError);
    }
    return cli::kExitReport;
}

std::optional<int> RunExportPlotsCommand(int argc, char* argv[]) {
    std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    if (!cli::AsksForPlotExport(args)) return std::nullopt;
    // No window is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return ExportPlotsOf(args);
}

}  // namespace vemtra
