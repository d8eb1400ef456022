// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The known uncertainties of the data points, one line per data point in the order of the data
// lines: "u_ref [u_raw]", the standard uncertainty of the reference value and, optionally, of the
// raw reading. Blanks, tabs and a CR before the line end are ignored; empty lines and lines
// starting with ";" are skipped; numbers are written as in the data lines (never the locale's
// comma). u_ref must be positive, u_raw zero or positive.
//   "; probe 7\n0.01\n0.01 0.5\r\n\n"  -> 2 values: {0.01}, {0.01, raw 0.5}
//   "0.01 0.5 3\n"                     -> line 1: three numbers, at most two expected
//   "0\n"                              -> line 1: u_ref must be positive
//   "0.01\n0.02\n" for 3 data points   -> "the uncertainties give 2 values for 3 data points"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

// A line is read up to this many bytes; a longer one is refused.
inline constexpr std::size_t kUncertaintyLineLimit = 4096;

struct PointUncertainty {
    long double ref = 0;             // u(y): the 80-bit value of its text
    std::optional<long double> raw;  // u(x), when the line gives one
    int line = 0;                    // line of the file, counted from 1
};

struct UncertaintyFile {
    std::vector<PointUncertainty> values;  // in the order of the lines; empty after an error
    std::string error;                     // "line N: ..." or empty
};

// Never throws for any bytes (a number beyond the 80-bit range is an error of its line).
UncertaintyFile ParseUncertaintyFile(std::string_view bytes);

// "" when the counts agree, else the error naming both.
std::string UncertaintyCountError(std::size_t values, std::size_t dataPoints);

// The uncertainties file of an input: option as given, or, when it starts with "." and holds no
// "/", the input's name with it appended ("--uncertainties .U" reads "in/p1.CID.U").
//   UncertaintiesPath("u.txt", "in/p1.CID") -> "u.txt"
//   UncertaintiesPath(".U", "in/p1.CID")    -> "in/p1.CID.U"
bool IsUncertaintiesSuffix(const std::string& option);
std::string UncertaintiesPath(const std::string& option, const std::string& input);

// A standard uncertainty typed as an option's value, written as the data lines write numbers:
// finite and above zero (zero is the same as not giving it), else none.
//   "0.05" -> 0.05     "0" -> none     "0,05" -> none     "inf" -> none
std::optional<long double> TypedUncertainty(std::string_view text);

}  // namespace vemtra
