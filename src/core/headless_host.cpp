// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/headless_host.h"

#include <climits>
#include <optional>

namespace vemtra {

int HeadlessHost::EditorLineCount() const {
    // The editor's capacity keeps the count far below this.
    return document_.size() > static_cast<std::size_t>(INT_MAX)
               ? INT_MAX
               : static_cast<int>(document_.size());
}

Text HeadlessHost::EditorLine(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= document_.size()) return Text();
    return WidenLatin1(
        document_.line(static_cast<std::size_t>(index)).substr(0, kEditorLineReadLimit));
}

void HeadlessHost::AppendResultLines(const std::vector<Text>& lines) {
    std::size_t size = paneBytes_.size();
    for (const Text& line : lines) size += line.size() + 2;
    paneBytes_.reserve(size);
    for (const Text& line : lines) {
        AppendTextBytes(paneBytes_, line);
        paneBytes_ += "\r\n";
    }
}

void HeadlessHost::ShowMessage(TextView message) {
    std::string bytes;
    AppendTextBytes(bytes, message);
    ++messageCount_;
    if (kept_.size() < keepMessages_) kept_.push_back(bytes);
    if (messages_ == nullptr) return;
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), messages_);
    std::fflush(messages_);
}

}  // namespace vemtra
