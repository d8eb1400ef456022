// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of vemtra-calc on any arguments (split at NUL bytes). Properties: parsing
// never throws (a reading beyond the extended range included); --help and --version win over
// every problem; usable arguments name an input (none with --selftest; more than one only with
// --output-dir, never "-" there), an order from 1 to 5, threads within bounds and a tolerance of
// 0 or more; every reading's (and inverse value's) value is what its text reads as; every
// uncertainty is finite and above 0; --u-raw comes with an uncertainty of the reference values,
// --u-reading with readings, --uncertainties never with --u-ref or --u-ref-rel (and, in the
// production line, only as a suffix); no --format but the report with uncertainties or
// --inverse outside the production line, no --inverse in it; units are fit; and the options
// written back in their plain form parse to the same options.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "core/number_format.h"
#include "core/number_reader.h"
#include "core/quantity_units.h"
#include "core/typed_reading.h"
#include "core/uncertainty_file.h"
#include "fuzz_check.h"

namespace {

using vemtra::cli::CalcOptions;
using vemtra::cli::ParseArguments;

std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const std::string& arg : args) shown += "[" + vemtra::fuzz::Shown(arg) + "]";
    return shown;
}

std::vector<std::string_view> Views(const std::vector<std::string>& args) {
    return {args.begin(), args.end()};
}

bool SameNumber(const std::optional<long double>& a, const std::optional<long double>& b) {
    return a.has_value() == b.has_value() && (!a || vemtra::fuzz::SameBits(*a, *b));
}

bool SameReadings(const std::vector<vemtra::cli::Reading>& a,
                  const std::vector<vemtra::cli::Reading>& b) {
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
        same = a[i].text == b[i].text && vemtra::fuzz::SameBits(a[i].value, b[i].value);
    return same;
}

bool SameUncertainty(const vemtra::cli::UncertaintyOptions& a,
                     const vemtra::cli::UncertaintyOptions& b) {
    return SameNumber(a.ref, b.ref) && SameNumber(a.refRelative, b.refRelative) &&
           SameNumber(a.raw, b.raw) && SameNumber(a.common, b.common) &&
           SameNumber(a.reading, b.reading) && a.file == b.file;
}

bool Same(const CalcOptions& a, const CalcOptions& b) {
    const bool sameTolerance = SameNumber(a.tolerance, b.tolerance);
    return SameReadings(a.readings, b.readings) && SameReadings(a.inverse, b.inverse) &&
           SameUncertainty(a.uncertainty, b.uncertainty) && a.rawUnit == b.rawUnit &&
           a.refUnit == b.refUnit && a.exact == b.exact && a.evidence == b.evidence &&
           a.compareOrders == b.compareOrders && a.coverage == b.coverage &&
           a.selfTest == b.selfTest && a.order == b.order && a.meOffset == b.meOffset &&
           a.coefficients == b.coefficients && a.help == b.help && a.output == b.output &&
           a.inputs == b.inputs && a.format == b.format && a.evaluateFile == b.evaluateFile &&
           a.extrapolate == b.extrapolate && a.outputDir == b.outputDir && a.force == b.force &&
           sameTolerance && a.jobs == b.jobs;
}

const char* FormatName(vemtra::cli::OutputFormat format) {
    switch (format) {
        case vemtra::cli::OutputFormat::Json:
            return "json";
        case vemtra::cli::OutputFormat::Csv:
            return "csv";
        case vemtra::cli::OutputFormat::C:
            return "c";
        case vemtra::cli::OutputFormat::Report:
            break;
    }
    return "report";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = vemtra::fuzz::SplitAtNul(data, size);
    const auto parsed = ParseArguments(Views(args));
    const CalcOptions& options = parsed.options;
    const std::string context = "arguments " + Shown(args);
    if (options.help || options.version) {
        FUZZ_CHECK(parsed.error.empty(), context + " help or version with an error");
        return 0;
    }
    if (!parsed.error.empty()) return 0;
    FUZZ_CHECK(options.order >= 1 && options.order <= 5, context + " order");
    FUZZ_CHECK(!options.output || !options.output->empty(), context + " empty output name");
    FUZZ_CHECK(options.selfTest ? options.inputs.empty() : !options.inputs.empty(),
               context + " inputs");
    if (options.outputDir) {
        FUZZ_CHECK(!options.outputDir->empty(), context + " empty folder name");
        for (const std::string& input : options.inputs)
            FUZZ_CHECK(input != "-", context + " standard input in a batch");
    } else {
        FUZZ_CHECK(options.inputs.size() <= 1, context + " several inputs without a folder");
    }
    FUZZ_CHECK(options.jobs >= 0 && options.jobs <= vemtra::cli::MaxJobs(), context + " jobs");
    FUZZ_CHECK(!options.tolerance || (*options.tolerance >= 0 && std::isfinite(*options.tolerance)),
               context + " tolerance");
    for (const auto* list : {&options.readings, &options.inverse}) {
        for (const vemtra::cli::Reading& reading : *list) {
            const vemtra::TypedReading typed = vemtra::ReadTypedReading(reading.text);
            FUZZ_CHECK(typed.kind == vemtra::TypedReading::Value && typed.value == reading.value,
                       context + " reading " + vemtra::fuzz::Shown(reading.text));
        }
    }
    const vemtra::cli::UncertaintyOptions& u = options.uncertainty;
    for (const auto& value : {u.ref, u.refRelative, u.raw, u.common, u.reading})
        FUZZ_CHECK(!value || (std::isfinite(*value) && *value > 0), context + " uncertainty");
    const bool readings =
        !options.readings.empty() || options.evaluateFile || !options.inverse.empty();
    FUZZ_CHECK(!u.raw || u.GivesReference(), context + " --u-raw without u(y)");
    FUZZ_CHECK(!u.reading || readings, context + " --u-reading without readings");
    FUZZ_CHECK(!u.common || readings || u.GivesReference(), context + " --u-ref-common unused");
    FUZZ_CHECK(!u.file || (!u.ref && !u.refRelative), context + " u(y) given twice");
    FUZZ_CHECK(!u.file || !u.file->empty(), context + " empty uncertainties name");
    if (options.outputDir) {
        FUZZ_CHECK(!u.file || vemtra::IsUncertaintiesSuffix(*u.file),
                   context + " uncertainties file in a batch");
        FUZZ_CHECK(options.inverse.empty(), context + " --inverse in a batch");
    } else if (options.format != vemtra::cli::OutputFormat::Report) {
        FUZZ_CHECK(!u.AsksBudget() && !u.raw && options.inverse.empty(),
                   context + " --format with uncertainties or --inverse");
    }
    if (options.selfTest)
        FUZZ_CHECK(!u.AsksBudget() && !u.raw && options.inverse.empty(),
                   context + " --selftest with uncertainties");
    for (const auto& unit : {options.rawUnit, options.refUnit})
        FUZZ_CHECK(!unit || vemtra::UnitRefusal(*unit).empty(), context + " unit");

    std::vector<std::string> plain = {"--order", std::to_string(options.order)};
    if (options.meOffset) plain.push_back("--me-offset");
    if (options.coefficients) plain.push_back("--coefficients");
    if (options.exact) plain.push_back("--exact");
    if (options.evidence) plain.push_back("--evidence");
    if (options.compareOrders) plain.push_back("--compare-orders");
    if (options.selfTest) plain.push_back("--selftest");
    for (const auto& reading : options.readings) plain.push_back("--evaluate=" + reading.text);
    for (const auto& value : options.inverse) plain.push_back("--inverse=" + value.text);
    const std::pair<const char*, std::optional<long double>> uncertainties[] = {
        {"--u-ref=", u.ref},
        {"--u-ref-rel=", u.refRelative},
        {"--u-raw=", u.raw},
        {"--u-ref-common=", u.common},
        {"--u-reading=", u.reading}};
    for (const auto& [name, value] : uncertainties)
        if (value) plain.push_back(name + vemtra::RoundTripText(*value));
    if (u.file) plain.push_back("--uncertainties=" + *u.file);
    if (options.rawUnit) plain.push_back("--raw-unit=" + *options.rawUnit);
    if (options.refUnit) plain.push_back("--ref-unit=" + *options.refUnit);
    if (options.coverage == vemtra::Coverage::StudentT95) plain.push_back("--coverage=t95");
    if (options.output) plain.push_back("--output=" + *options.output);
    plain.push_back(std::string("--format=") + FormatName(options.format));
    if (options.evaluateFile) plain.push_back("--evaluate-file=" + *options.evaluateFile);
    if (options.extrapolate) plain.push_back("--extrapolate");
    if (options.outputDir) plain.push_back("--output-dir=" + *options.outputDir);
    if (options.force) plain.push_back("--force");
    if (options.tolerance)
        plain.push_back("--tolerance=" + vemtra::RoundTripText(*options.tolerance));
    if (options.jobs != 0) plain.push_back("--jobs=" + std::to_string(options.jobs));
    plain.push_back("--");
    plain.insert(plain.end(), options.inputs.begin(), options.inputs.end());
    const auto again = ParseArguments(Views(plain));
    FUZZ_CHECK(again.error.empty() && Same(again.options, options),
               context + " written back as " + Shown(plain) + ": " + again.error);
    return 0;
}
