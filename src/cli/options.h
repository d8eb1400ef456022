// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of vemtra-calc.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fit_evidence.h"

namespace vemtra::cli {

// A reading given to --evaluate: its text as typed and its value.
struct Reading {
    std::string text;
    long double value = 0;
};

// What one input gives: the report (or the coefficients), or one of the machine-readable forms.
// With --output-dir the summary on standard output is CSV, or JSON Lines with Json.
enum class OutputFormat { Report, Json, Csv, C };

// The known standard uncertainties of a calibration and of the readings taken with it.
struct UncertaintyOptions {
    std::optional<long double> ref;          // --u-ref: u(y) of every reference value
    std::optional<long double> refRelative;  // --u-ref-rel: u(y) relative to |y|
    std::optional<long double> raw;          // --u-raw: u(x) of every raw reading of the fit
    std::optional<long double> common;       // --u-ref-common: the fully correlated part of u(y)
    std::optional<long double> reading;      // --u-reading: u of a new reading (or of Y)
    // --uncertainties: a file, or a suffix (".U" reads <input>.U), see UncertaintiesPath.
    std::optional<std::string> file;

    // The fit is weighted: some uncertainty of the reference values was given.
    bool GivesReference() const { return ref || refRelative || file; }
    // Readings go through the full budget (reading_curve.h) rather than the plain prediction.
    bool AsksBudget() const { return GivesReference() || common || reading; }
};

struct CalcOptions {
    int order = 2;  // the order list's item: 1 to 5
    bool meOffset = false;
    bool coefficients = false;
    bool exact = false;  // --coefficients --exact: the exact least-squares coefficients
    bool evidence = false;
    bool compareOrders = false;
    std::vector<Reading> readings;  // --evaluate
    // Readings to turn into values, one per line ("-" reads standard input).
    std::optional<std::string> evaluateFile;
    std::vector<Reading> inverse;  // --inverse: reference values to turn into raw readings
    bool extrapolate = false;
    UncertaintyOptions uncertainty;
    std::optional<std::string> rawUnit, refUnit;  // --raw-unit, --ref-unit (UTF-8)
    Coverage coverage = Coverage::K2;
    bool selfTest = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> output;
    std::vector<std::string> inputs;  // "-" reads standard input; more than one needs outputDir
    OutputFormat format = OutputFormat::Report;
    // The production line: one results file per input in this folder, a summary line each.
    std::optional<std::string> outputDir;
    bool force = false;                    // replace existing results files
    std::optional<long double> tolerance;  // pass when largest |difference| <= tolerance
    int jobs = 0;                          // threads; 0 takes the cores
};

struct ParsedArguments {
    CalcOptions options;
    std::string error;  // empty when the arguments are usable
};

// args without the program name. "--opt VALUE" and "--opt=VALUE" both work; "--" ends the
// options. --help and --version win over every other problem. --evaluate and --inverse take one
// number and then every following argument that reads as a number (the data lines' number
// syntax). Uncertainties are finite and positive.
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);

// The highest --jobs accepted: four threads a core. More only adds memory (each thread holds
// a whole input and its report) and no speed.
int MaxJobs();

extern const char* const kUsageText;

}  // namespace vemtra::cli
