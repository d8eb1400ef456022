// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window as vemtra-calc sees it: the loaded document in the editor, a results pane that
// is written out at the end, and message boxes that go to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/input_document.h"

namespace vemtra::cli {

// Text to bytes: every character came from one 8-bit byte.
void AppendTextBytes(std::string& bytes, TextView text);

class CliHost : public RunHost {
  public:
    CliHost(const DocumentText& document, int orderIndex, bool offset, std::FILE* messages)
        : document_(document), orderIndex_(orderIndex), offset_(offset), messages_(messages) {}

    int EditorLineCount() const override;
    Text EditorLine(int index) const override;
    int OrderIndex() const override { return orderIndex_; }
    void SelectOrder(int index) override { orderIndex_ = index; }
    bool OffsetChecked() const override { return offset_; }
    void AppendResultLines(const std::vector<Text>& lines) override;
    void ClearResults() override { paneBytes_.clear(); }
    void SetResultsWordWrap(bool) override {}
    void EnableResultsMenu() override {}
    void ShowMessage(TextView message) override;

    // The pane as Write to file stores it: every line followed by CR LF.
    const std::string& PaneBytes() const { return paneBytes_; }

  private:
    const DocumentText& document_;
    int orderIndex_;
    bool offset_;
    std::FILE* messages_;
    // Kept as the bytes it will be written as: the report is the bulk of the process's memory.
    std::string paneBytes_;
};

}  // namespace vemtra::cli
