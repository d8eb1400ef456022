// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An input's lines as the command line holds them while it runs: one block of text and where
// each line starts, four bytes a line. A vector of strings costs 32 bytes for every line, so an
// 8 MiB file of empty lines took some 270 MB; held this way it takes some 40 MB.
//   FromBytes("a\r\n\r\nb") -> lines "a", "", "b"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/document_file.h"

namespace vemtra {

class CompactDocument {
  public:
    // Splits as SplitDocumentText does: CR LF, CR and LF each end a line; a NUL ends the text.
    static CompactDocument FromBytes(std::string bytes);

    std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    std::string_view line(std::size_t index) const {
        return std::string_view(text_).substr(starts_[index],
                                              starts_[index + 1] - starts_[index] - 1);
    }
    // The IN conversion of ConvertInDocument, with its error; replaced counts the lines
    // replaced (also when it stops).
    void ConvertIn(int& replaced);

  private:
    void Index();
    std::string text_;  // every line followed by one LF
    std::vector<std::uint32_t> starts_;
    bool endsWithLineBreak_ = false;
};

// Loads an input for a run, IN conversion included (its error thrown). kind: any readable
// file, or (the production line) regular files only, whose identity then goes to id.
enum class InputKind { Any, RegularFile };
CompactDocument LoadCompactInput(const std::string& path, InputKind kind, FileId* id = nullptr);

}  // namespace vemtra
