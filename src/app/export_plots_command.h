// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's headless export: with --export-plots as its first argument, vemtra
// fits the input as the window would right after opening it and writes the charts to a file,
// showing no window.
#include <optional>
#include <string_view>
#include <vector>

namespace vemtra {

// The exit status when argv asks for the export (0 written, 1 the run ended without a
// report, 2 an error, 64 unusable arguments); nothing when argv asks for the window.
// Messages go to standard error.
std::optional<int> RunExportPlotsCommand(int argc, char* argv[]);

// The export itself, once the arguments are parsed and a QApplication exists.
int ExportPlotsOf(const std::vector<std::string_view>& args);

}  // namespace vemtra
