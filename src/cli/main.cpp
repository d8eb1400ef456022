// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/calc_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return vemtra::cli::RunCalcCommand(args, stdout, stderr);
}
