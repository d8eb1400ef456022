// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A raw reading as a user types it: the window's Evaluate field, vemtra-calc --evaluate and a
// line of --evaluate-file all read it here, and refuse it in the same words. Blanks (space,
// tab, CR) around it are ignored; the number is written as the data lines write it (sign,
// digits, ".", exponent), never in the locale's form, never "inf" or "nan". Bytes are 8-bit
// (Latin-1); a refusal quotes them as UTF-8.
//   "1234"      -> 1234
//   " -1.5e3 "  -> -1500
//   ""          -> refused: "no reading"
//   "12,5"      -> refused: "not a number: <12,5>"
//   "inf"       -> refused: "not a number: <inf>"
//   "1e99999"   -> refused: "out of range: <1e99999>"
#include <string>
#include <string_view>

namespace vemtra {

struct TypedReading {
    enum Kind {
        Value,       // value holds the reading
        Empty,       // nothing but blanks
        NotANumber,  // not in the number syntax
        OutOfRange,  // a number beyond the extended range
    } kind = Empty;
    long double value = 0;
    std::string refusal;  // the words, for every kind but Value
};

// Throws PlatformError only when the memory runs out.
TypedReading ReadTypedReading(std::string_view typed);

}  // namespace vemtra
