// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readings to evaluate, one per line, each read as a typed reading (core/typed_reading.h);
// empty lines and lines starting with ";" are skipped.
//   "1234\r"  -> reading 1234
//   " ; note" -> skipped
//   "12,5"    -> refused: not a number: <12,5>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vemtra::cli {

// A line is read up to this many bytes; the rest of a longer one is skipped, and the line
// refused.
inline constexpr std::size_t kReadingLineLimit = 4096;
// A list whose line goes on this long without a line end is no list of readings (/dev/zero):
// reading it ends there with an error.
inline constexpr std::size_t kEndlessLine = 1024 * 1024;

struct ReadingLine {
    enum Kind { Skip, Reading, Refused } kind = Skip;
    long double value = 0;
    std::string refusal;  // for Refused
};

// One line without its LF. truncated: the line was longer than kReadingLineLimit.
ReadingLine ParseReadingLine(std::string_view line, bool truncated = false);

// Reads the next line from file (without its LF) into line, at most kReadingLineLimit bytes of
// it; returns false at the end of the file. truncated tells that bytes were dropped. endless:
// no line end came within kEndlessLine bytes; the line is left there unread.
bool ReadLimitedLine(std::FILE* file, std::string& line, bool& truncated, bool& endless);

}  // namespace vemtra::cli
