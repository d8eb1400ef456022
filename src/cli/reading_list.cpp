// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/reading_list.h"

#include "core/typed_reading.h"

namespace vemtra::cli {
namespace {

ReadingLine Refuse(std::string why) {
    ReadingLine line;
    line.kind = ReadingLine::Refused;
    line.refusal = std::move(why);
    return line;
}

}  // namespace

ReadingLine ParseReadingLine(std::string_view line, bool truncated) {
    if (truncated)
        return Refuse("line longer than " + std::to_string(kReadingLineLimit) + " bytes");
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == ';') return {};
    TypedReading typed = ReadTypedReading(line);
    if (typed.kind != TypedReading::Value) return Refuse(std::move(typed.refusal));
    ReadingLine reading;
    reading.kind = ReadingLine::Reading;
    reading.value = typed.value;
    return reading;
}

// Byte by byte without the stream lock: one thread reads the list.
bool ReadLimitedLine(std::FILE* file, std::string& line, bool& truncated, bool& endless) {
    line.clear();
    truncated = false;
    endless = false;
    int c = getc_unlocked(file);
    if (c == EOF) return false;
    for (std::size_t length = 0; c != EOF && c != '\n'; c = getc_unlocked(file)) {
        if (++length > kEndlessLine) {
            endless = true;
            break;
        }
        if (line.size() < kReadingLineLimit)
            line += static_cast<char>(c);
        else
            truncated = true;
    }
    return true;
}

}  // namespace vemtra::cli
