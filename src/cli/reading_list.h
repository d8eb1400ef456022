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

struct ReadingLine {
    enum Kind { Skip, Reading, Refused } kind = Skip;
    long double value = 0;
    std::string refusal;  // for Refused
};

// One line without its LF. truncated: the line was longer than kReadingLineLimit.
ReadingLine ParseReadingLine(std::string_view line, bool truncated = false);

// Reads the next line from file (without its LF) into line, at most kReadingLineLimit bytes of
// it; returns false at the end of the file. truncated tells that bytes were dropped.
bool ReadLimitedLine(std::FILE* file, std::string& line, bool& truncated);

}  // namespace vemtra::cli
