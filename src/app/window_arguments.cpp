// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_arguments.h"

#include "core/version.h"

namespace vemtra {

const char* const kWindowUsageText =
    "usage: vemtra [--] [FILE]\n"
    "       vemtra --export-plots OUT.png|OUT.svg|OUT.pdf [--order N] [--me-offset] INPUT\n"
    "  FILE       input file to open at start (.CID, or .IN converted on opening)\n"
    "  --         the next argument is the file even if it begins with \"--\"\n"
    "  --export-plots OUT  as the first argument: fit INPUT as the window would and write\n"
    "             its curve and residual charts to OUT without opening a window; --order\n"
    "             (1 to 5, default 2) and --me-offset as in the window\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

const char* const kWindowVersionText = "vemtra " VEMTRA_VERSION "\n";

WindowArguments ParseWindowArguments(const std::vector<std::string_view>& args) {
    WindowArguments parsed;
    if (args.empty()) return parsed;
    if (args[0] == "--version")
        parsed.action = WindowArguments::Action::ShowVersion;
    else if (args[0] == "--help")
        parsed.action = WindowArguments::Action::ShowHelp;
    else if (args[0] == "--")
        parsed.skipSeparator = true;
    return parsed;
}

}  // namespace vemtra
