// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's headless plot export, free of Qt so it can be fuzzed like the core:
//   vemtra --export-plots OUT.(png|svg|pdf) [--order N] [--me-offset] INPUT
// in any order: "--order 1 --export-plots x.svg IN" is the same run. "--opt VALUE" and
// "--opt=VALUE" both work; "--" ends the options; --help (-h) wins over every problem.
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

struct ExportPlotsOptions {
    std::string output;  // ends in .png, .svg or .pdf, case ignored
    int order = 2;       // the order list's item: 1 to 5
    bool meOffset = false;
    std::string input;  // "-" reads standard input
};

struct ParsedExportPlots {
    ExportPlotsOptions options;
    std::string error;  // empty when the arguments are usable
    bool help = false;  // --help or -h: the window program's help instead of the export
};

// Whether the arguments (without the program name) ask for the export: --export-plots or
// --export-plots=OUT stands anywhere before a "--" (a leading "--" is the window's own).
bool AsksForPlotExport(const std::vector<std::string_view>& args);

ParsedExportPlots ParseExportPlotsArguments(const std::vector<std::string_view>& args);

// The line after a usage error's own: "Try 'vemtra --help' for more information."
extern const char* const kExportPlotsTry;

}  // namespace vemtra
