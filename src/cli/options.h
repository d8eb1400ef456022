// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of vemtra-calc.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra::cli {

struct CalcOptions {
    int order = 2;  // the order list's item: 1 to 5
    bool meOffset = false;
    bool coefficients = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> output;
    std::string input;  // "-" reads standard input
};

struct ParsedArguments {
    CalcOptions options;
    std::string error;  // empty when the arguments are usable
};

// args without the program name. "--opt VALUE" and "--opt=VALUE" both work; "--" ends the
// options. --help and --version win over every other problem.
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);

extern const char* const kUsageText;

}  // namespace vemtra::cli
