// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's --export-plots arguments on any input (split at NUL bytes). Properties:
// parsing never throws; usable arguments name one input, an order from 1 to 5 and an output
// whose extension is png, svg or pdf; and the options written back in their plain form parse
// to the same options.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/export_plots_options.h"
#include "fuzz_check.h"

namespace {

using vemtra::ExportPlotsOptions;
using vemtra::ParseExportPlotsArguments;

std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const std::string& arg : args) shown += "[" + vemtra::fuzz::Shown(arg) + "]";
    return shown;
}

std::vector<std::string_view> Views(const std::vector<std::string>& args) {
    return {args.begin(), args.end()};
}

std::string Extension(const std::string& name) {
    std::string suffix = name.substr(name.rfind('.') + 1);
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = vemtra::fuzz::SplitAtNul(data, size);
    const auto parsed = ParseExportPlotsArguments(Views(args));
    if (!parsed.error.empty()) return 0;
    const ExportPlotsOptions& options = parsed.options;
    // Help wins over every other argument: there is nothing to export.
    if (parsed.help) return 0;
    const std::string context = "arguments " + Shown(args);
    FUZZ_CHECK(options.order >= 1 && options.order <= 5, context + " order");
    const std::string extension = Extension(options.output);
    FUZZ_CHECK(extension == "png" || extension == "svg" || extension == "pdf",
               context + " output " + options.output);

    std::vector<std::string> plain = {"--export-plots=" + options.output, "--order",
                                      std::to_string(options.order)};
    if (options.meOffset) plain.push_back("--me-offset");
    plain.push_back("--");
    plain.push_back(options.input);
    const auto again = ParseExportPlotsArguments(Views(plain));
    FUZZ_CHECK(again.error.empty() && again.options.output == options.output &&
                   again.options.order == options.order &&
                   again.options.meOffset == options.meOffset &&
                   again.options.input == options.input,
               context + " written back as " + Shown(plain) + ": " + again.error);
    return 0;
}
