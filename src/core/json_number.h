// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A finite double as the JSON library (nlohmann-json 3.11) writes it, byte for byte, only faster:
// its Grisu2 digits (not always the shortest ones), plain notation from 1e-4 up to below 1e15,
// ".0" after an integral value and an exponent of two digits at least otherwise:
//   1.0, -0.0, 0.1, 1e-05, 123456789012345.0, 1e+15, 2.2250738585072014e-308
// The documents are compared with stored texts, so another shortest-digit algorithm would not do.
#include <cstddef>
#include <string>

namespace vemtra {

// Room JsonNumberChars needs: it writes whole blocks of a fixed size past the text's end.
inline constexpr std::size_t kJsonNumberRoom = 48;

// Writes the text of a finite value at first (kJsonNumberRoom chars of room); returns its end.
char* JsonNumberChars(char* first, double value);

// Appends the text of a finite value.
void AppendJsonNumber(std::string& out, double value);

}  // namespace vemtra
