// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the known uncertainties add to one input's run: the uncertainties file read, the weighted
// fit on the run's points and order, the curve every reading and inverse reading of the run
// takes, and the units of the two columns (the input's comment lines, the options winning).
//   --u-ref 0.5 on x = 1..6, y = 3.3, 5.6, 7.1, 9.3, 10.7, 12.1 at order 1
//     -> fit "wls", a = 28/15, b = 123/70; the readings' curve is that fit's
//   --u-ref-common 0.1 alone -> no fit; the unweighted curve with a common term of 0.1
#include <optional>
#include <string>

#include "cli/options.h"
#include "core/input_run.h"
#include "core/known_uncertainty.h"
#include "core/quantity_units.h"
#include "core/reading_curve.h"

namespace vemtra::cli {

struct KnownRun {
    std::optional<KnownUncertaintyFit> fit;  // with an uncertainty of the reference values
    std::optional<ReadingCurve> curve;       // when asked for: readings through the full budget
    QuantityUnits units;
    // Why there is no fit (or no curve): the uncertainties file, its count, the fit itself.
    std::string error;
    enum Fault { None, Unreadable, InputError, Refused } fault = None;
};

// Reads the uncertainties file of input (UncertaintiesPath), as a platform error when it
// cannot be read. regularOnly: the production line reads regular files only.
// Returns the values or, in error, "<path>: line N: ..." and the fault.
std::optional<std::vector<PointUncertainty>> ReadUncertaintiesOf(const std::string& option,
                                                                 const std::string& input,
                                                                 bool regularOnly,
                                                                 std::string& error,
                                                                 KnownRun::Fault& fault);

// run must have ended with its report. withCurve: make the curve for readings too.
KnownRun MakeKnownRun(const UncertaintyOptions& asked, const std::string& input,
                      const InputRun& run, bool withCurve, bool regularOnly);

// The input's units with those the options give put over them.
QuantityUnits UnitsOf(const InputRun& run, const std::optional<std::string>& rawUnit,
                      const std::optional<std::string>& refUnit);

CoverageRule RuleOf(Coverage coverage);

}  // namespace vemtra::cli
