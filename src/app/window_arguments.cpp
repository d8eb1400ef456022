// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_arguments.h"

#include "core/version.h"

namespace vemtra {

const char* const kWindowUsageText =
    "usage: vemtra [--] [FILE]\n"
    "       vemtra --export-plots OUT.png|OUT.svg|OUT.pdf [--order N] [--me-offset] INPUT\n"
    "  FILE       input file to open at start (.CID, or .IN converted on opening); further\n"
    "             arguments are ignored\n"
    "  --         the next argument is the file even if it begins with \"--\"\n"
    "  --export-plots OUT  anywhere among the arguments: fit INPUT as the window would and\n"
    "             write its curve and residual charts to OUT without opening a window;\n"
    "             --order (1 to 5, default 2) and --me-offset as in the window, the options\n"
    "             in any order (\"--\" ends them); any other option is a usage error\n"
    "  -h, --help  show this text\n"
    "  --version  show the version\n"
    "exit status of --export-plots: 0 written, 1 the run ended without a report, 2 an input\n"
    "or output error, 64 usage error\n";

const char* const kWindowVersionText = "vemtra " VEMTRA_VERSION "\n";

WindowArguments ParseWindowArguments(const std::vector<std::string_view>& args) {
    WindowArguments parsed;
    if (args.empty()) return parsed;
    if (args[0] == "--version")
        parsed.action = WindowArguments::Action::ShowVersion;
    else if (args[0] == "--help" || args[0] == "-h")
        parsed.action = WindowArguments::Action::ShowHelp;
    else if (args[0] == "--")
        parsed.skipSeparator = true;
    return parsed;
}

}  // namespace vemtra
