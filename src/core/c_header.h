// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The coefficients of a finished run as a C/C++ header for instrument firmware: the
// coefficients in ascending power order (c[k] multiplies x^k, said in names and comments, since
// reversed orders are a classic firmware fault), the offset, the calibrated raw range, the
// report's standard deviation, where it came from, and Horner evaluation in double and in
// long double (which gives the report's calculated values bit for bit).
//
// probe-7.CID at order 1 (points (-1, 1), (1, 1), (1, 3)) gives, among others:
//   #define CAL_PROBE_7_ORDER 1
//   static const long double cal_probe_7_coefficients_ascending_ld[2] = {
//       1.50000000000000000000e+00L, /* x^0 */
//       5.00000000000000000000e-01L, /* x^1 */
//   };
//   static inline long double cal_probe_7_value_ld(long double raw) { ... }
#include <optional>
#include <string>
#include <string_view>

#include "core/calculation_run.h"
#include "core/fit_evidence.h"

namespace vemtra {

// The names' stem for an input path: "cal_" and the file name without folder and extension,
// every character other than a letter or digit made "_", runs of "_" joined: "in/PT100-7.CID"
// -> "cal_PT100_7".
std::string CIdentifierStem(std::string_view inputPath);

struct KnownUncertaintyFit;

struct CHeaderSource {
    std::string inputPath;                 // as given on the command line
    std::string generated;                 // when, e.g. "2026-12-14T11:40:00Z"
    long double standardDeviation = 0;     // the report's
    std::optional<long double> residualS;  // sqrt(RSS / (n - p)) when known
    // The fit with known uncertainties, when one was made (without error): its curve is the
    // one the header carries, with chi^2 and nu in place of the report's standard deviation
    // and s (which describe the report's own curve).
    const KnownUncertaintyFit* known = nullptr;
};

// For a run that ended with a report.
std::string CHeader(const RunResult& run, const CHeaderSource& source);

// Why no header may be made of this run: "the input has no data points", or "singular: ..."
// when the points do not determine the curve; empty when a header may be made. Firmware must
// never receive a curve that no points determine.
// With known (may be nullptr) whose fit could not be made: "no weighted fit: <why>".
std::string CHeaderRefusal(const RunResult& run, const FitEvidence* evidence,
                           const KnownUncertaintyFit* known = nullptr);

// The same generated now (GeneratedTime), with the report's standard deviation and, when the
// evidence (may be nullptr) gives it, s; with known, its curve.
std::string CHeaderOf(const RunResult& run, const FitEvidence* evidence, std::string_view inputPath,
                      const KnownUncertaintyFit* known = nullptr);

// Now in UTC as "YYYY-MM-DDThh:mm:ssZ"; SOURCE_DATE_EPOCH (seconds) replaces now when set, so
// generated headers can be reproduced.
std::string GeneratedTime();

}  // namespace vemtra
