// SPDX-License-Identifier: GPL-3.0-or-later
// The window's options on any arguments (split at NUL bytes). Properties: only the first
// argument can be an option, and a file name given after "--" is never taken for one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_arguments.h"
#include "fuzz_check.h"

using vemtra::ParseWindowArguments;
using Action = vemtra::WindowArguments::Action;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = vemtra::fuzz::SplitAtNul(data, size);
    const std::vector<std::string_view> views(args.begin(), args.end());
    const auto parsed = ParseWindowArguments(views);
    const std::string context =
        "first argument [" + (args.empty() ? "" : vemtra::fuzz::Shown(args[0])) + "]";
    const std::string_view first = args.empty() ? std::string_view() : views[0];
    FUZZ_CHECK((parsed.action == Action::ShowVersion) == (first == "--version"),
               context + " version");
    FUZZ_CHECK((parsed.action == Action::ShowHelp) == (first == "--help" || first == "-h"),
               context + " help");
    FUZZ_CHECK(parsed.skipSeparator == (first == "--"), context + " separator");

    // Whatever follows "--" opens as a file, options included.
    std::vector<std::string_view> separated = {"--"};
    separated.insert(separated.end(), views.begin(), views.end());
    const auto again = ParseWindowArguments(separated);
    FUZZ_CHECK(again.action == Action::Open && again.skipSeparator, context + " after --");
    return 0;
}
