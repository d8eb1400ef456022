#pragma once
// vemtra-calc: one calculation run over an input file, as the window would make it right
// after opening that file.
#include <cstdio>
#include <string_view>
#include <vector>

namespace vemtra::cli {

enum ExitStatus : int {
    kExitSelfTestFailed = 1,
    kExitReport = 0,
    kExitInputError = 1,
    kExitPlatformError = 2,
    kExitRefused = 3,  // a reading refused, or no exact coefficients (singular)
    kExitUsage = 64,
};

// args without the program name; results go to out (or the --output file), message box
// texts and errors to err. Returns the exit status.
int RunCalcCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err);

}  // namespace vemtra::cli
