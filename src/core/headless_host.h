// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window with nobody at it, as the command lines see it: the loaded document in the
// editor, a results pane kept as the bytes Write to file would store, and message boxes that go
// to a stream (standard error) as they come.
#include <cstdio>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/compact_document.h"

namespace vemtra {

class HeadlessHost : public RunHost {
  public:
    // messages: where message box texts go as they come (none with nullptr); the first
    // keepMessages of them are also kept.
    // keepReport false: the report's lines are never asked for, so the run need not write them.
    HeadlessHost(const CompactDocument& document, int orderIndex, bool offset, std::FILE* messages,
                 std::size_t keepMessages = 0, bool keepReport = true)
        : document_(document),
          orderIndex_(orderIndex),
          offset_(offset),
          messages_(messages),
          keepMessages_(keepMessages),
          keepReport_(keepReport) {}

    int EditorLineCount() const override;
    Text EditorLine(int index) const override;
    int OrderIndex() const override { return orderIndex_; }
    void SelectOrder(int index) override { orderIndex_ = index; }
    bool OffsetChecked() const override { return offset_; }
    void AppendResultLines(const std::vector<Text>& lines) override;
    void ClearResults() override { paneBytes_.clear(); }
    void SetResultsWordWrap(bool) override {}
    void EnableResultsMenu() override {}
    bool KeepsReportLines() const override { return keepReport_; }
    void ShowMessage(TextView message) override;

    // The pane as Write to file stores it: every line followed by CR LF.
    const std::string& PaneBytes() const { return paneBytes_; }
    std::string TakePaneBytes() { return std::move(paneBytes_); }
    // The kept message box texts as bytes, and how many boxes there were in all.
    const std::vector<std::string>& Messages() const { return kept_; }
    std::size_t MessageCount() const { return messageCount_; }

  private:
    const CompactDocument& document_;
    int orderIndex_;
    bool offset_;
    std::FILE* messages_;
    std::size_t keepMessages_;
    bool keepReport_;
    std::vector<std::string> kept_;
    std::size_t messageCount_ = 0;
    // Kept as the bytes it will be written as: the report is the bulk of the process's memory.
    std::string paneBytes_;
};

}  // namespace vemtra
