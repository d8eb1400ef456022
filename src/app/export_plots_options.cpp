// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export_plots_options.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/option_token.h"

namespace vemtra {

const char* const kExportPlotsTry = "Try 'vemtra --help' for more information.\n";

namespace {

constexpr std::string_view kOption = "--export-plots";

bool PlotName(std::string_view name) {
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    std::string suffix(name.substr(dot + 1));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(c | 0x20); });
    // A bare ".png" names no file.
    const bool hasStem = dot > (slash == std::string_view::npos ? 0 : slash + 1);
    return hasStem && (suffix == "png" || suffix == "svg" || suffix == "pdf");
}

bool ReadOrder(std::string_view text, int& order) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 5)
        return false;
    order = value;
    return true;
}

}  // namespace

bool AsksForPlotExport(const std::vector<std::string_view>& args) {
    // A leading "--" is the window's: the next argument is the file, whatever it says.
    for (const std::string_view arg : args) {
        if (arg == "--") return false;
        if (arg == kOption || arg.starts_with("--export-plots=")) return true;
    }
    return false;
}

ParsedExportPlots ParseExportPlotsArguments(const std::vector<std::string_view>& args) {
    ParsedExportPlots parsed;
    ExportPlotsOptions& options = parsed.options;
    auto fail = [&parsed](std::string message) {
        if (parsed.error.empty()) parsed.error = std::move(message);
    };
    bool haveOutput = false, haveInput = false, optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() <= 1 || arg[0] != '-') {
            if (haveInput) fail("more than one input file");
            options.input = std::string(arg);
            haveInput = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionToken token = SplitOption(arg);
        const std::string_view name = token.name;
        const std::optional<std::string_view>& inlineValue = token.inlineValue;
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            fail(std::string(name) + " needs a value");
            return std::nullopt;
        };
        if (name == kOption) {
            if (haveOutput) fail("--export-plots given twice");
            if (const auto text = value()) {
                if (!PlotName(*text))
                    fail("--export-plots needs a file name ending in .png, .svg or .pdf, not \"" +
                         std::string(*text) + "\"");
                options.output = std::string(*text);
                haveOutput = true;
            }
        } else if (name == "--order") {
            if (const auto text = value(); text && !ReadOrder(*text, options.order))
                fail("--order takes 1 to 5, not \"" + std::string(*text) + "\"");
        } else if (name == "--help" || name == "-h") {
            if (inlineValue)
                fail(std::string(name) + " takes no value");
            else
                parsed.help = true;
        } else if (name == "--me-offset") {
            if (inlineValue)
                fail("--me-offset takes no value");
            else
                options.meOffset = true;
        } else {
            fail("unknown option " + std::string(arg));
        }
    }
    if (!haveOutput) fail("no --export-plots file");
    if (!haveInput) fail("no input file");
    if (parsed.help) parsed.error.clear();
    return parsed;
}

}  // namespace vemtra
