// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the "Uncertainties" part of the Fit details window asks, read from its fields as plain
// text: the choice for u(y) of the reference values (none, a constant U and/or a relative part
// R, or one value per point from a file), the common part, u(x) of the raw readings and the
// standard uncertainty of a new reading (of Y for the inverse). An empty field gives nothing;
// numbers are read as the Evaluate field reads them; none may be negative.
//   {Constant, U "0.5"}                 -> given.ref 0.5, weighted
//   {None, common "0.1"}                -> nothing given; common 0.1 for the unweighted curve
//   {Constant, U "", R ""}              -> refused: "give U, R or both for u(y)"
//   {None, u(x) "0.1"}                  -> refused: u(x) needs u(y)
//   {File, "/no/such"}                  -> refused: cannot read the file, with the reason
#include <QString>
#include <optional>
#include <string>

#include "core/reading_budget.h"
#include "core/uncertainty_model.h"

namespace vemtra {

struct UncertaintyFields {
    enum Reference { None, Constant, File } reference = None;
    QString ref, relative, file, common, raw, reading;
    bool studentT = false;  // k from Student's t at 95 % for nu_eff, else k = 2
};

struct UncertaintyChoice {
    std::optional<UncertaintySpec> given;  // the fit is weighted when given
    long double common = 0;                // also in given; the unweighted curve's common part
    long double reading = 0;               // u of a new reading (of Y for the inverse)
    CoverageRule rule = CoverageRule::K2;
    QString refusal;         // why nothing was applied; the rest is empty then
    QString fileName;        // the file u(y) came from, as chosen; empty: none
    std::string fileSha256;  // the SHA-256 of its bytes
    bool Asks() const { return given || common > 0 || reading > 0 || rule != CoverageRule::K2; }
};

// A file is read whole, up to this many bytes (beyond any file of one line per data point).
inline constexpr qint64 kUncertaintyFileLimit = 64 << 20;

// Reads the fields; a file is read and parsed here. Throws PlatformError only when the memory
// runs out.
UncertaintyChoice ReadUncertaintyChoice(const UncertaintyFields& fields);

}  // namespace vemtra
