// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One command-line option split into its name and a value given with "=":
// "--order=3" -> {"--order", "3"}; "--order" -> {"--order", none}; "-x=1" -> {"-x=1", none}.
#include <optional>
#include <string_view>

namespace vemtra {

struct OptionToken {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};

inline OptionToken SplitOption(std::string_view arg) {
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos)
        return {arg.substr(0, eq), arg.substr(eq + 1)};
    return {arg, std::nullopt};
}

}  // namespace vemtra
