// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Certificate numbers: a pattern and a counter file that hands out each number once.
//
// The pattern is literal text with these fields:
//   {n}      the counter's number          {n:05}  the same, zero-padded to 5 digits (1..9)
//   {yyyy}   the year of issue             {{ }}   a literal brace
// {n} must appear exactly once, so that two numbers never give the same text:
//   FormatCertificateNumber("VEM-{yyyy}-{n:05}", 2026, 17) -> "VEM-2026-00017"
//   CheckNumberPattern("VEM-{yyyy}")  -> "the pattern needs the field {n} once"
//
// The counter file holds the last number given, as decimal digits and a line break; a missing
// or empty file counts as 0. NextCertificateNumber locks the file <counter>.lock (fcntl, which
// also holds over NFS) for the read, the increment and the write, and replaces the counter
// file whole (a new file renamed over it), so a crash never leaves half a number; parallel runs
// wait for each other and never get the same number. A certificate that fails after its number
// was taken leaves a gap, never a repeat.
#include <string>
#include <string_view>

namespace vemtra {

// Empty when the pattern is usable; else why not.
std::string CheckNumberPattern(std::string_view pattern);

// pattern must be usable (CheckNumberPattern).
std::string FormatCertificateNumber(std::string_view pattern, int year, unsigned long long n);

// The next number, counted in the file at counterPath. Throws PlatformError naming the file
// when it cannot be locked, read or written, or holds something other than a number.
unsigned long long NextCertificateNumber(const std::string& counterPath);

}  // namespace vemtra
