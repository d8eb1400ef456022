// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Raw readings through the calibration curve: a CSV record per reading line,
//   line,reading,value,u_c,U,k,nu,coverage,range,refusal
//   1,1234,20.5,0.0012,0.0031,2,
//   2,99999,,,,,"reading outside the calibrated range ..."
// line counts the list's lines from 1; u_c is the curve's standard uncertainty, U the expanded
// uncertainty of a prediction (k times the root of u_c^2 + s^2). Refused lines are also told on
// standard error, one line each. Each record goes out as its line is read: the memory taken
// does not grow with the list. A list that is no list of readings ends with an error: a line
// without end (kEndlessLine bytes), or kNoReadingRun lines in a row that hold no number.
//
// With known uncertainties, a reading's uncertainty or a common part (reading_curve.h) each
// record holds the budget term by term instead:
//   line,reading,value,u_curve,u_reading,u_common,u_scatter,u_combined,U,k,nu_eff,coverage,
//   range,refusal
// the terms being standard uncertainties in the value's unit, U = k u_combined, nu_eff the
// effective degrees of freedom ("inf" when infinite).
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fit_evidence.h"
#include "core/reading_curve.h"

namespace vemtra::cli {

inline constexpr std::size_t kNoReadingRun = 1000;

struct ReadingsEvaluation {
    std::size_t refused = 0;  // lines refused (not a number, outside the range, ...)
    std::string error;        // the list could not be read, or is no list of readings
};

// Takes each CSV record (with its CR LF) as it is made.
using RecordSink = std::function<void(std::string_view)>;

// The columns of a record and how a reading fills them.
struct ReadingColumns {
    std::vector<std::string> header;  // "line", "reading", ..., "refusal"
    // Fills the fields between reading and refusal (header.size() - 3 of them), or returns why
    // the reading is refused.
    std::function<std::string(long double reading, std::vector<std::string>& fields)> evaluate;
};

ReadingColumns PredictionColumns(const FitEvidence& evidence, bool extrapolate, Coverage coverage);
ReadingColumns BudgetColumns(const ReadingCurve& curve, long double uReading, bool extrapolate,
                             CoverageRule rule);

// path "-" reads standard input.
ReadingsEvaluation EvaluateReadingsFile(const std::string& path, const ReadingColumns& columns,
                                        const RecordSink& records, std::FILE* err);
ReadingsEvaluation EvaluateReadings(std::FILE* list, const ReadingColumns& columns,
                                    const RecordSink& records, std::FILE* err);

// The plain predictions (PredictionColumns).
ReadingsEvaluation EvaluateReadingsFile(const std::string& path, const FitEvidence& evidence,
                                        bool extrapolate, Coverage coverage,
                                        const RecordSink& records, std::FILE* err);

// The same over an open stream.
ReadingsEvaluation EvaluateReadings(std::FILE* list, const FitEvidence& evidence, bool extrapolate,
                                    Coverage coverage, const RecordSink& records, std::FILE* err);

}  // namespace vemtra::cli
