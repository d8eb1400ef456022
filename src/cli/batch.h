// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The production line: many inputs in one call, a report file each in one folder and one
// summary line each on standard output, in the order of the inputs:
//   file,outcome,n,order,standard_deviation,max_abs_difference,pass,message
//   in/p1.CID,report,50,3,0.0012,0.0031,pass,
//   in/p2.CID,input-error,,,,,fail,ERROR in line #7: <12 x>
// or, as JSON Lines, {"file": "in/p1.CID", "outcome": "report", "n": 50, ...} per line.
// Inputs run in parallel; one bad input never stops the others.
//
// With an uncertainty of the reference values each input's fit is weighted too: its results
// file holds the report and, after an empty line, the weighted fit (as --evidence with
// --compare-orders writes it), and the summary four more columns
//   ...,pass,message,chi_squared,nu,p_value,consistent
// (keys of the same names in JSON Lines). --uncertainties .U reads <input>.U beside each input;
// a missing one makes that input "unreadable", a bad one (or a count that differs from the data
// points, or a weighted fit that cannot be made) "input-error", and no results file is written.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/document_file.h"

namespace vemtra::cli {

struct BatchSettings {
    std::vector<std::string> inputs;
    std::string outputDir;
    int order = 2;
    bool offset = false;
    bool force = false;
    std::optional<long double> tolerance;
    int jobs = 0;  // 0: the cores
    bool jsonLines = false;
    UncertaintyOptions uncertainty;               // --u-raw, --u-ref-common need a reference one
    std::optional<std::string> rawUnit, refUnit;  // over the inputs' own
    bool Weighted() const { return uncertainty.GivesReference(); }
};

// What one input came to.
struct BatchLine {
    std::string file;
    // report, no-data-points, input-error, stopped, unreadable, exists, unwritable
    std::string outcome;
    int n = -1;  // -1 when there are no figures of a report written by this run
    int order = -1;
    long double standardDeviation = 0;
    long double maxAbsDifference = 0;
    std::optional<bool> pass;  // with a tolerance
    std::string message;       // why there is no report (UTF-8)
    // The weighted fit's check, when the fit was weighted and made.
    std::optional<long double> chiSquared, pValue;
    int nu = -1;
    std::optional<bool> consistent;
    int status = 0;  // 0, 1 or 2 as the exit status would be for this input alone
};

// What one input's run needs to know of the others.
struct BatchContext {
    const std::vector<FileId>* inputs = nullptr;  // every input's identity, sorted
    std::string clash;  // why its results name is taken by an earlier input (empty: it is not)
};

// One input: runs it and writes DIR/<name>.TXT (never over an existing file unless force,
// never over an input, never through a link). Control characters in the file and message
// fields are shown escaped.
BatchLine RunBatchInput(const BatchSettings& settings, const std::string& input,
                        const BatchContext& context);
// The same with this input's name unshared.
BatchLine RunBatchInput(const BatchSettings& settings, const std::string& input);

// weighted: the columns of the weighted fit too.
std::string SummaryHeader(bool jsonLines, bool weighted = false);  // empty for JSON Lines
std::string SummaryLine(const BatchLine& line, bool jsonLines, bool weighted = false);

// The output folder ready, or why not: made when missing and its parent exists (as mkdir
// would), an error for a deeper missing path or a folder that cannot be made.
std::string PrepareOutputFolder(const std::string& folder);

// Runs every input; writes the summary to out and the progress (when err is a terminal and the
// batch is long) to err. A folder that cannot be prepared is one error before any input. Returns
// the exit status: 0 when every input gave its report file (and passed), 2 when an input could not
// be read or a results file not written, else 1.
int RunBatch(const BatchSettings& settings, std::FILE* out, std::FILE* err);

}  // namespace vemtra::cli
