// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built vemtra-calc as a whole process and collects what it wrote.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_runner.h"

namespace vemtra::cli::testing {

using CalcOutcome = vemtra::testing::ProcessOutcome;

inline std::string ReadBytes(const std::filesystem::path& path) {
    return vemtra::testing::ReadFileBytes(path);
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder per test for inputs and outputs; the process id keeps tests that ctest runs
// side by side out of each other's folders.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vemtra-cli-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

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
