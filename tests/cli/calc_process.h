// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built vemtra-calc as a whole process and collects what it wrote.
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"

namespace vemtra::cli::testing {

using CalcOutcome = vemtra::testing::ProcessOutcome;

using vemtra::testing::ReadBytes;
using vemtra::testing::ScratchFolder;
using vemtra::testing::ScratchFolderTest;
using vemtra::testing::WriteBytes;

// stdinPath empty: standard input is /dev/null.
inline CalcOutcome RunCalc(const std::vector<std::string>& args,
                           const std::string& stdinPath = "") {
    std::vector<std::string> argv = {VEMTRA_CALC};
    argv.insert(argv.end(), args.begin(), args.end());
    vemtra::testing::ProcessOptions options;
    if (!stdinPath.empty()) options.stdinPath = stdinPath;
    return vemtra::testing::RunProcess(argv, options);
}

}  // namespace vemtra::cli::testing
