// SPDX-License-Identifier: GPL-3.0-or-later
// The window's --help and --version: parsed before the toolkit starts, so they answer without a
// display, while every other first argument still names the file to open.
#include "app/window_arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {
namespace {

using Action = WindowArguments::Action;

TEST(WindowArgumentsTest, OnlyTheFirstArgumentCanBeAnOption) {
    const struct {
        std::vector<std::string_view> args;
        Action action;
        bool skipSeparator;
    } cases[] = {
        {{}, Action::Open, false},
        {{"probe.CID"}, Action::Open, false},
        {{"-"}, Action::Open, false},
        {{"--version"}, Action::ShowVersion, false},
        {{"--help", "probe.CID"}, Action::ShowHelp, false},
        {{"-h"}, Action::ShowHelp, false},
        {{"--", "--version"}, Action::Open, true},
        {{"probe.CID", "--version"}, Action::Open, false},
        {{"--versions"}, Action::Open, false},
        {{"-platform", "offscreen", "--help"}, Action::Open, false},
    };
    for (const auto& c : cases) {
        const WindowArguments parsed = ParseWindowArguments(c.args);
        EXPECT_EQ(parsed.action, c.action) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.skipSeparator, c.skipSeparator) << ::testing::PrintToString(c.args);
    }
}

// The whole program without any display: the answer comes before the toolkit would need one.
std::string RunWindowWithoutDisplay(const std::string& option, int& status) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(VEMTRA_WINDOW) + "' " + option + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    status = pclose(pipe.release());
    return out;
}

TEST(WindowArgumentsTest, VersionAndHelpNeedNoDisplay) {
    int status = -1;
    EXPECT_EQ(RunWindowWithoutDisplay("--version", status), "vemtra 1.5\n");
    EXPECT_EQ(status, 0);
    const std::string help = RunWindowWithoutDisplay("--help", status);
    EXPECT_TRUE(help.starts_with("usage: vemtra [--] [FILE]\n")) << help;
    // main() hands --export-plots on before these options: the help must still name it.
    EXPECT_NE(help.find("\n       vemtra --export-plots OUT."), std::string::npos) << help;
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vemtra
