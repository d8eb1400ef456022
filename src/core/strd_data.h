// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The NIST StRD polynomial data sets of degree 5 at most, compiled into the program so the
// self-test needs no files: each set's data file as shipped (a comment line, then "x y" lines,
// CR LF) and its certified 15-digit values. Generated at configure time from
// data/strd (see src/core/CMakeLists.txt).
#include <span>
#include <string_view>
#include <vector>

namespace vemtra {

struct StrdSet {
    const char* name;
    int degree;
    int n;
    std::string_view data;
    std::vector<const char*> coefficients;   // B0..Bdegree
    std::vector<const char*> coefficientSd;  // standard deviations of the estimates
    const char* residualSd;
    const char* rSquared;
};

std::span<const StrdSet> StrdSets();

}  // namespace vemtra
