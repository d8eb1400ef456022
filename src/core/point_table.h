// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report's point table as CSV (RFC 4180, header row, "." decimals in every locale):
//   point,line,raw,x,reference,calculated,difference,standardized_residual,u_c
//   1,1,-1,-1,1,1,0,,
// point counts from 1 as the report's rows; line is the editor line counted from 1 as editors
// count; raw is the reading as typed (before the offset), x the value the fit used (32768
// subtracted with the offset); calculated and difference (calculated - reference) as the
// report computes them. Every number is the shortest text that reads back as the same 80-bit
// value. standardized_residual (the exact fit's calculated - reference over s sqrt(1 - h), the
// same sign) and u_c (the curve's standard uncertainty) are empty where they are not defined.
#include <string>

#include "core/calculation_run.h"
#include "core/fit_evidence.h"

namespace vemtra {

// With a fit with known uncertainties (known, when not nullptr and without error) the curve is
// the weighted one and the table has its own columns:
//   point,line,raw,x,reference,calculated,difference,studentized_residual,u_c,u_reference,u_raw
// calculated the weighted curve at x (exact, rounded once), difference = calculated -
// reference, studentized_residual the externally studentized residual of the outlier test
// (weighted least squares only; the sign of difference), u_c the curve's standard uncertainty
// at x with the common part, u_reference and u_raw the points' u(y) and u(x) (empty when not
// given).
struct KnownUncertaintyFit;

// evidence may be nullptr (or singular): its two columns stay empty.
std::string PointTableCsv(const RunResult& run, const FitEvidence* evidence,
                          const KnownUncertaintyFit* known = nullptr);

}  // namespace vemtra
