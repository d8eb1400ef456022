#include "cli/cli_host.h"

#include <climits>

namespace vemtra::cli {

namespace {
constexpr std::size_t kLineReadLimit = 4096;
}  // namespace

std::string TextBytes(TextView text) {
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    return bytes;
}

int CliHost::EditorLineCount() const {
    // The editor's capacity keeps the count far below this.
    return document_.lines.size() > static_cast<std::size_t>(INT_MAX)
               ? INT_MAX
               : static_cast<int>(document_.lines.size());
}

Text CliHost::EditorLine(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= document_.lines.size()) return Text();
    return WidenLatin1(std::string_view(document_.lines[index]).substr(0, kLineReadLimit));
}

void CliHost::AppendResultLines(const std::vector<Text>& lines) {
    pane_.insert(pane_.end(), lines.begin(), lines.end());
}

void CliHost::ShowMessage(TextView message) {
    std::string bytes = TextBytes(message);
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), messages_);
    std::fflush(messages_);
}

std::string CliHost::PaneBytes() const {
    std::size_t size = 0;
    for (const Text& line : pane_) size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const Text& line : pane_) {
        for (char16_t c : line) bytes += c <= 0xFF ? static_cast<char>(c) : '?';
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace vemtra::cli
