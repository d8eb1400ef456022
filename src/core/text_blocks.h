// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long texts handed on in blocks as they are made, so that thousands of lines never stand in
// memory at once (each fresh page of a text megabytes long costs as much as formatting a line).
// Pieces are appended to text(); Spill hands on a full block, Flush the rest.
//   TextBlocks blocks(write);  blocks.text() += "line\n";  blocks.Spill();  ...  blocks.Flush();
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vemtra {

using TextWriter = std::function<void(std::string_view)>;

class TextBlocks {
  public:
    static constexpr std::size_t kBlock = 64 * 1024;
    explicit TextBlocks(TextWriter write) : write_(std::move(write)) { text_.reserve(2 * kBlock); }
    std::string& text() { return text_; }
    void Spill() {
        if (text_.size() >= kBlock) Flush();
    }
    void Flush() {
        if (text_.empty()) return;
        write_(text_);
        text_.clear();
    }

  private:
    TextWriter write_;
    std::string text_;
};

}  // namespace vemtra
