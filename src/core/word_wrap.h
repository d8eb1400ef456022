// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sentence as lines of at most width characters, broken at blanks; a longer word keeps a line
// of its own. Bytes are counted (the texts are ASCII apart from units).
//   WrappedWords("one two three", 7) -> {"one two", "three"}
#include <string>
#include <vector>

namespace vemtra {

std::vector<std::string> WrappedWords(const std::string& text, std::size_t width);

}  // namespace vemtra
