// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built vemtra-calc as a whole process and collects what it wrote.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vemtra::cli::testing {

struct CalcOutcome {
    std::string out;
    std::string err;
    int status = -1;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A fresh folder per test for inputs and outputs.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("vemtra-cli-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// stdinPath empty: standard input is /dev/null.
inline CalcOutcome RunCalc(const std::vector<std::string>& args,
                           const std::string& stdinPath = "") {
    static int serial = 0;
    const auto folder = std::filesystem::temp_directory_path();
    const std::string stem =
        "vemtra-calc-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    const auto outPath = folder / (stem + ".out");
    const auto errPath = folder / (stem + ".err");
    std::string command = ShellQuoted(VEMTRA_CALC);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    command += " <" + ShellQuoted(stdinPath.empty() ? "/dev/null" : stdinPath);
    command += " >" + ShellQuoted(outPath) + " 2>" + ShellQuoted(errPath);
    const int raw = std::system(command.c_str());
    CalcOutcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadBytes(outPath);
    outcome.err = ReadBytes(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return outcome;
}

}  // namespace vemtra::cli::testing
