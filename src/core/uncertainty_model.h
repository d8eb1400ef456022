// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The known uncertainties of a calibration's points, from what the user gave: a constant u(y)
// (U), a part relative to the reference value (R: u = sqrt(U^2 + (R |y|)^2) when both are
// given), or one value per point from an uncertainties file; optionally u(x) of the raw
// readings; and a common, fully correlated part of the reference values (the standard's own
// calibration), which is carried whole into every reading's budget rather than into the
// weights, so that it never averages down with n.
//
// Each weight is 1/u^2 correctly rounded to 80 bits once from the exact u^2: u is the 80-bit
// value of its text (a binary fraction), so u^2 and U^2 + R^2 y^2 are exact binary fractions
// and the exact weighted fit keeps power-of-two denominators.
//   U = 0.5 for y = 3.3, 5.6        -> u = 0.5, 0.5; w = 4, 4
//   U = 0.3, R = 0.1 for y = 4       -> u^2 = 0.09 + 0.16 (of the binary values), u ~ 0.5, w ~ 4
//   file {0.01}, {0.02} for 3 points -> "the uncertainties give 2 values for 3 data points"
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/uncertainty_file.h"

namespace vemtra {

struct UncertaintySpec {
    std::optional<long double> ref;                         // U
    std::optional<long double> refRelative;                 // R
    std::optional<long double> raw;                         // u(x) of every raw reading
    long double common = 0;                                 // fully correlated part of u(y)
    std::optional<std::vector<PointUncertainty>> perPoint;  // a parsed uncertainties file
    // Some uncertainty of the reference values was given (the fit is then weighted).
    bool GivesReference() const { return ref || refRelative || perPoint; }
};

struct PointUncertainties {
    std::vector<long double> ref;     // u(y_i)
    std::vector<long double> weight;  // 1/u(y_i)^2
    std::vector<long double> raw;     // u(x_i); empty when no raw uncertainty was given
    long double common = 0;
    bool HasRaw() const { return !raw.empty(); }
};

struct ResolvedUncertainties {
    std::optional<PointUncertainties> value;
    std::string error;  // why not (counts, a zero u, a weight beyond the 80-bit range)
};

// Per point of the fit (points as the run used them); a file's u_raw wins over asked.raw on its
// lines. Requires asked.GivesReference().
ResolvedUncertainties ResolveUncertainties(const UncertaintySpec& asked,
                                           const std::vector<FitPoint>& points);

}  // namespace vemtra
