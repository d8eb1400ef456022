// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <charconv>

namespace vemtra::cli {

const char* const kUsageText =
    "usage: vemtra-calc [--order N] [--me-offset] [--output FILE] [--coefficients] INPUT\n"
    "  INPUT           input file (an .IN file is converted as on opening); - reads standard "
    "input\n"
    "  --order N       polynomial order 1 to 5 (default 2), lowered when there are too few "
    "points\n"
    "  --me-offset     subtract 32768 from every rawdata value before the fit\n"
    "  --output FILE   write the results to FILE instead of standard output\n"
    "  --coefficients  print only the fitted coefficients, A[j] = %.20Le, one per line\n"
    "  --help          show this text\n"
    "  --version       show the version\n";

namespace {

bool ReadOrder(std::string_view text, int& order) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 5)
        return false;
    order = value;
    return true;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
    ParsedArguments parsed;
    CalcOptions& options = parsed.options;
    auto fail = [&parsed](std::string message) {
        if (parsed.error.empty()) parsed.error = std::move(message);
    };
    bool haveInput = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            if (haveInput) fail("more than one input file");
            options.input = std::string(arg);
            haveInput = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            fail(std::string(name) + " needs a value");
            return std::nullopt;
        };
        auto flag = [&](bool& target) {
            if (inlineValue)
                fail(std::string(name) + " takes no value");
            else
                target = true;
        };
        if (name == "--help" || name == "-h") {
            flag(options.help);
        } else if (name == "--version") {
            flag(options.version);
        } else if (name == "--me-offset") {
            flag(options.meOffset);
        } else if (name == "--coefficients") {
            flag(options.coefficients);
        } else if (name == "--order") {
            if (const auto text = value(); text && !ReadOrder(*text, options.order))
                fail("--order takes 1 to 5, not \"" + std::string(*text) + "\"");
        } else if (name == "--output") {
            if (const auto text = value()) {
                if (text->empty())
                    fail("--output needs a file name");
                else
                    options.output = std::string(*text);
            }
        } else {
            fail("unknown option " + std::string(arg));
        }
    }
    if (!haveInput) fail("no input file");
    if (options.help || options.version) parsed.error.clear();
    return parsed;
}

}  // namespace vemtra::cli
