// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of vemtra-calc on any arguments (split at NUL bytes). Properties: parsing
// never throws (a reading beyond the extended range included); --help and --version win over
// every problem; usable arguments name one input (none with --selftest) and an order from 1 to
// 5; every reading's value is what its text reads as; and the options written back in their
// plain form parse to the same options.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "core/number_reader.h"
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

bool SameReadings(const CalcOptions& a, const CalcOptions& b) {
    if (a.readings.size() != b.readings.size()) return false;
    for (std::size_t i = 0; i < a.readings.size(); ++i)
        if (a.readings[i].text != b.readings[i].text ||
            !(a.readings[i].value == b.readings[i].value))
            return false;
    return true;
}

bool Same(const CalcOptions& a, const CalcOptions& b) {
    return a.order == b.order && a.meOffset == b.meOffset && a.coefficients == b.coefficients &&
           a.exact == b.exact && a.evidence == b.evidence && a.compareOrders == b.compareOrders &&
           a.extrapolate == b.extrapolate && a.coverage == b.coverage && a.selfTest == b.selfTest &&
           SameReadings(a, b) && a.help == b.help && a.output == b.output && a.input == b.input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();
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
    FUZZ_CHECK(!options.selfTest || options.input.empty(), context + " input and --selftest");
    for (const vemtra::cli::Reading& reading : options.readings) {
        long double value = 0;
        FUZZ_CHECK(
            vemtra::ReadNumber(vemtra::WidenLatin1(reading.text), value) && value == reading.value,
            context + " reading " + vemtra::fuzz::Shown(reading.text));
    }

    std::vector<std::string> plain = {"--order", std::to_string(options.order)};
    if (options.meOffset) plain.push_back("--me-offset");
    if (options.coefficients) plain.push_back("--coefficients");
    if (options.exact) plain.push_back("--exact");
    if (options.evidence) plain.push_back("--evidence");
    if (options.compareOrders) plain.push_back("--compare-orders");
    for (const vemtra::cli::Reading& reading : options.readings)
        plain.push_back("--evaluate=" + reading.text);
    if (options.extrapolate) plain.push_back("--extrapolate");
    if (!options.readings.empty())
        plain.push_back(options.coverage == vemtra::Coverage::K2 ? "--coverage=k2"
                                                                 : "--coverage=t95");
    if (options.selfTest) plain.push_back("--selftest");
    if (options.output) plain.push_back("--output=" + *options.output);
    if (!options.selfTest) {
        plain.push_back("--");
        plain.push_back(options.input);
    }
    const auto again = ParseArguments(Views(plain));
    FUZZ_CHECK(again.error.empty() && Same(again.options, options),
               context + " written back as " + Shown(plain) + ": " + again.error);
    return 0;
}
