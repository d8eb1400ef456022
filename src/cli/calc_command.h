// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vemtra-calc: one calculation run over an input file, as the window would make it right
// after opening that file.
#include <cstdio>
#include <string_view>
#include <vector>

namespace vemtra::cli {

// args without the program name; results go to out (or the --output file), message box
// texts and errors to err. Returns the exit status (core/exit_status.h).
int RunCalcCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err);

}  // namespace vemtra::cli
