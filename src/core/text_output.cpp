// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_output.h"

#include <charconv>

#include "core/platform_error.h"

namespace vemtra {

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kFormFeed = u'\f';
constexpr char16_t kCarriageReturn = u'\r';
constexpr int kTabStopCharacters = 8;
constexpr int kLineHeightExtra = 2;

bool IsControl(char16_t c) {
    return c == kTab || c == kLineFeed || c == kFormFeed || c == kCarriageReturn;
}

}  // namespace

std::string IoErrorMessage(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Invalid filename";
        case 4:
            return "Too many open files";
        case 5:
            return "File access denied";
        case 100:
            return "Read beyond end of file";
        case 101:
            return "Disk full";
        case 106:
            return "Invalid numeric input";
        default:
            break;
    }
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
    return "I/O error " + std::string(digits, end);
}

void CheckIoResult(int code) {
    if (code != kIoOk) throw PlatformError(IoErrorMessage(code));
}

int PrinterTextOutput::Open() {
    if (open_) {
        if (const int result = Close(); result != kIoOk) return result;
    }
    canvas_.BeginJob();
    buffer_.clear();
    x_ = y_ = lineHeight_ = 0;
    open_ = true;
    return kIoOk;
}

int PrinterTextOutput::WriteLine(TextView text) {
    if (!open_) return kIoFileNotOpen;
    for (const char16_t c : text) Put(c);
    Put(kCarriageReturn);
    Put(kLineFeed);
    Flush();
    return kIoOk;
}

int PrinterTextOutput::Close() {
    if (!open_) return kIoFileNotOpen;
    Flush();
    open_ = false;
    canvas_.EndJob();
    return kIoOk;
}

void PrinterTextOutput::Put(char16_t c) {
    buffer_.push_back(c);
    if (buffer_.size() == kPieceSize) Flush();
}

void PrinterTextOutput::Flush() {
    if (buffer_.empty()) return;
    Place(buffer_);
    buffer_.clear();
}

// Ordinary characters are drawn together; a control character ends the run before it.
void PrinterTextOutput::Place(TextView piece) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i];
        if (!IsControl(c)) continue;
        DrawRun(piece.substr(runStart, i - runStart));
        runStart = i + 1;
        if (c == kLineFeed) NewLine();
        if (c == kTab) Tab();
        if (c == kFormFeed) NewPage();
    }
    DrawRun(piece.substr(runStart));
}

// Draws what fits before the right edge, cutting one character at a time, and continues the
// rest on new lines.
void PrinterTextOutput::DrawRun(TextView run) {
    const int printableWidth = canvas_.PrintableWidth();
    while (!run.empty()) {
        std::size_t count = run.size();
        int width = canvas_.TextWidth(run);
        while (count > 0 && x_ + width > printableWidth) {
            --count;
            width = canvas_.TextWidth(run.substr(0, count));
        }
        // Not one character fits on an empty line: the page is narrower than a character.
        // New lines would never make room, so the line gets one character.
        if (count == 0 && x_ == 0) {
            count = 1;
            width = canvas_.TextWidth(run.substr(0, 1));
        }
        if (count > 0) canvas_.DrawText(x_, y_, run.substr(0, count));
        const int height = canvas_.CharacterHeight();
        if (height > lineHeight_) lineHeight_ = height + kLineHeightExtra;
        if (count == run.size()) {
            x_ += width;
            return;
        }
        run.remove_prefix(count);
        NewLine();
    }
}

void PrinterTextOutput::Tab() {
    int tabWidth = kTabStopCharacters * canvas_.AverageCharacterWidth();
    if (tabWidth < 1) tabWidth = 1;
    x_ = ((x_ + 1) / tabWidth + 1) * tabWidth;
    if (x_ > canvas_.PrintableWidth()) NewLine();
}

void PrinterTextOutput::NewLine() {
    x_ = 0;
    const int printableHeight = canvas_.PrintableHeight();
    if (lineHeight_ == 0) {
        y_ += canvas_.CharacterHeight();
        if (y_ > printableHeight) NewPage();
    } else {
        y_ += lineHeight_;
        if (y_ > printableHeight - 2 * lineHeight_) NewPage();
    }
    lineHeight_ = 0;
}

// The line height is left as it is: a form feed in mid-line keeps the line's height.
void PrinterTextOutput::NewPage() {
    canvas_.NewPage();
    x_ = y_ = 0;
}

}  // namespace vemtra
