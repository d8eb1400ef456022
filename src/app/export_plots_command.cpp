// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export_plots_command.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "app/export_plots_options.h"
#include "app/fit_details/fit_export.h"
#include "app/fit_details/fit_plot_data.h"
#include "app/window_arguments.h"
#include "core/compact_document.h"
#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/exit_status.h"
#include "core/fit_evidence.h"
#include "core/input_run.h"
#include "core/platform_error.h"
#include "core/reading_curve.h"
#include "core/report.h"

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
    const ParsedExportPlots parsed = ParseExportPlotsArguments(args);
    if (parsed.help) {
        std::fputs(kWindowUsageText, stdout);
        return kExitReport;
    }
    if (!parsed.error.empty()) {
        Note(parsed.error);
        std::fputs(kExportPlotsTry, stderr);
        return kExitUsage;
    }
    const ExportPlotsOptions& options = parsed.options;
    // Message boxes go to standard error as they come.
    const InputRun input = RunInput(options.input, options.order, options.meOffset, stderr, 0);
    if (input.outcome == Outcome::InputError)
        return Fail("the run ended without a report: no plots written", kExitInputError);
    if (input.outcome != Outcome::Report) return Fail(input.error, kExitPlatformError);
    try {
        std::optional<FitEvidence> evidence;
        std::string evidenceError;
        try {
            evidence = ComputeEvidence(input.result);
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
        // The charts as a freshly opened Fit details window draws them: bands and units too.
        FitPlotData data = MakePlotData(input.result, evidence ? &*evidence : nullptr);
        const ReadingCurve curve =
            CurveForReadings(input.result.points, input.result.order,
                             input.result.offset ? kMeOffset : 0.0L, nullptr);
        AddBands(data, curve, 0, CoverageRule::K2);
        NameAxes(data, input.units);
        ExportPlots(data, options.output,
                    PictureCaption(QString::fromLocal8Bit(options.input.c_str()), data.order),
                    rules);
    } catch (const PlatformError& error) {
        return Fail(error.what(), kExitPlatformError);
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemory, kExitPlatformError);
    }
    return kExitReport;
}

std::optional<int> RunExportPlotsCommand(int argc, char* argv[]) {
    std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    if (!AsksForPlotExport(args)) return std::nullopt;
    // Unusable arguments are told before the toolkit starts, so they need no platform at all.
    const ParsedExportPlots parsed = ParseExportPlotsArguments(args);
    if (parsed.help || !parsed.error.empty()) return ExportPlotsOf(args);
    // No window is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return ExportPlotsOf(args);
}

}  // namespace vemtra
