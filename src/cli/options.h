// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of vemtra-calc.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fit_evidence.h"

namespace vemtra::cli {

// A reading given to --evaluate: its text as typed and its value.
struct Reading {
    std::string text;
    long double value = 0;
};

struct CalcOptions {
    int order = 2;  // the order list's item: 1 to 5
    bool meOffset = false;
    bool coefficients = false;
    bool exact = false;  // --coefficients --exact: the exact least-squares coefficients
    bool evidence = false;
    bool compareOrders = false;
    std::vector<Reading> readings;  // --evaluate
    bool extrapolate = false;
    Coverage coverage = Coverage::K2;
    bool selfTest = false;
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
// options. --help and --version win over every other problem. --evaluate takes one reading and
// then every following argument that reads as a number (the data lines' number syntax).
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);

extern const char* const kUsageText;

}  // namespace vemtra::cli
