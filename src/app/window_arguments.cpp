// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_arguments.h"

#include "core/version.h"

namespace vemtra {

const char* const kWindowUsageText =
    "usage: vemtra [--] [FILE]\n"
    "       vemtra --export-plots OUT.png|OUT.svg|OUT.pdf [--order N] [--me-offset] INPUT\n"
    "       vemtra --certificate PROFILE [--certificate-data FILE] [--order N] [--me-offset]\n"
    "              [UNCERTAINTIES]\n"
    "              (--output CERT.pdf INPUT | --output-dir DIR [--force] INPUT...)\n"
    "  FILE       input file to open at start (.CID, or .IN converted on opening); further\n"
    "             arguments are ignored\n"
    "  --         the next argument is the file even if it begins with \"--\"\n"
    "  --export-plots OUT  anywhere among the arguments: fit INPUT as the window would and\n"
    "             write its curve and residual charts to OUT without opening a window;\n"
    "             --order (1 to 5, default 2) and --me-offset as in the window, the options\n"
    "             in any order (\"--\" ends them); any other option is a usage error\n"
    "  --certificate PROFILE  fit each INPUT as the window would and write its calibration\n"
    "             certificate (PDF/A-1b) and the certificate's JSON twin beside it (CERT.json),\n"
    "             numbered from the lab profile's counter; --certificate-data FILE gives the\n"
    "             customer, item, conditions, reference standard and signatory (the input's\n"
    "             \"; Key : value\" comment lines win); --output-dir DIR writes DIR/NAME.pdf\n"
    "             and DIR/NAME.json per input; existing files are kept unless --force\n"
    "             The points' known uncertainties as vemtra-calc takes them (--u-ref U,\n"
    "             --u-ref-rel R, --uncertainties FILE|.SUFFIX, --u-raw U, --u-ref-common U,\n"
    "             --u-reading U, --coverage k2|t95) make the fit the weighted one: U then\n"
    "             holds the curve, the reading's u and the reference standard as the common\n"
    "             part, and the data must pass the chi-squared consistency check (or the\n"
    "             certificate data's consistency_override give the signatory's reason)\n"
    "  -h, --help  show this text\n"
    "  --version  show the version\n"
    "exit status of --export-plots: 0 written, 1 the run ended without a report, 2 an input\n"
    "or output error, 64 usage error; of --certificate: 0 every certificate written, 1 one\n"
    "refused (each reason on standard error) or its files exist, 2 an input or output error,\n"
    "64 usage error\n";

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
