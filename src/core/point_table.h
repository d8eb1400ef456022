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

// evidence may be nullptr (or singular): its two columns stay empty.
std::string PointTableCsv(const RunResult& run, const FitEvidence* evidence);

}  // namespace vemtra
