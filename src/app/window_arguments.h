// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's own options, read before any toolkit start-up so that they need no display.
// Only the first argument can be one; anything else keeps its old meaning, a file to open:
//   {"--version"}           -> ShowVersion
//   {"--help", "x.CID"}     -> ShowHelp (also "-h")
//   {"-"} or {"x.CID"}      -> Open, the file is the first argument ("-" is a file name here)
//   {"--", "--version"}     -> Open, skipping the "--": a file named "--version"
#include <string_view>
#include <vector>

namespace vemtra {

struct WindowArguments {
    enum class Action { Open, ShowVersion, ShowHelp };
    Action action = Action::Open;
    bool skipSeparator = false;  // drop the leading "--" before naming the file
};

// args without the program name.
WindowArguments ParseWindowArguments(const std::vector<std::string_view>& args);

extern const char* const kWindowUsageText;
extern const char* const kWindowVersionText;

}  // namespace vemtra
