// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <charconv>

#include "core/number_reader.h"
#include "core/platform_error.h"

namespace vemtra::cli {

const char* const kUsageText =
    "usage: vemtra-calc [--order N] [--me-offset] [--output FILE] [--coefficients [--exact]]\n"
    "                   [--evidence] [--compare-orders]\n"
    "                   [--evaluate X [X...] [--extrapolate] [--coverage k2|t95]] INPUT\n"
    "       vemtra-calc --selftest [--output FILE]\n"
    "  INPUT           input file (an .IN file is converted as on opening); - reads standard "
    "input\n"
    "  --order N       polynomial order 1 to 5 (default 2), lowered when there are too few "
    "points\n"
    "  --me-offset     subtract 32768 from every rawdata value before the fit\n"
    "  --output FILE   write the results to FILE instead of standard output\n"
    "  --coefficients  print only the fitted coefficients, A[j] = %.20Le, one per line\n"
    "  --exact         with --coefficients: the exact least-squares coefficients of the points\n"
    "                  read, each correctly rounded to 80 bits, instead of the report's\n"
    "  --evidence      after the report: each coefficient's digits that agree with the exact\n"
    "                  value, its standard uncertainty, the condition number of X'X, RSS,\n"
    "                  s = sqrt(RSS / nu) with nu = n - (order + 1), R^2, adjusted R^2, the\n"
    "                  correlation of the coefficients, every point's residual, standardized\n"
    "                  residual and curve uncertainty (outliers beyond 3), and the order\n"
    "                  comparison. The report's \"Standard deviation\" divides by n - 1; s does "
    "not.\n"
    "  --compare-orders  after the report: orders 1 to 5 that leave nu >= 1, with s, adjusted\n"
    "                  R^2, the largest |difference| and the F-test of each order's highest\n"
    "                  term against the order below (order 1 against the mean). Recommended:\n"
    "                  the lowest order whose next term is not significant at the 5 % level\n"
    "                  (p >= 0.05), or the highest order compared when every term is.\n"
    "  --evaluate X [X...]  the calibrated value of each raw reading X (as typed, 32768 taken\n"
    "                  off with --me-offset) with its expanded uncertainty U = k u, where\n"
    "                  u = sqrt(u_curve^2 + s^2) is the uncertainty of a single new\n"
    "                  measurement. Takes every following argument that is a number; put\n"
    "                  INPUT first or after --. Readings outside the calibrated range are "
    "refused.\n"
    "  --extrapolate   evaluate readings outside the calibrated range too\n"
    "  --coverage k2|t95  coverage factor of U: k = 2 (default) or Student's t for 95 % at nu\n"
    "  --selftest      fit the NIST StRD polynomial sets (built in) and compare with their\n"
    "                  certified values; exit status 0 only when every exact coefficient,\n"
    "                  standard deviation and s matches to 15 significant digits\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "exit status: 0 report written (self-test passed), 1 input error in the data (self-test\n"
    "failed), 2 platform error, 3 a reading or the exact coefficients could not be given,\n"
    "64 usage error\n";

namespace {

bool ReadOrder(std::string_view text, int& order) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 5)
        return false;
    order = value;
    return true;
}

// A reading in the data lines' number syntax. false when it is not one, or (with error set)
// when it lies beyond the extended range.
bool ReadReading(std::string_view text, Reading& reading, std::string& error) {
    try {
        long double value = 0;
        if (!ReadNumber(WidenLatin1(text), value)) return false;
        reading = {std::string(text), value};
        return true;
    } catch (const PlatformError& fault) {
        error = "--evaluate: the reading \"" + std::string(text) + "\" gives " + fault.what();
        return false;
    }
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
    ParsedArguments parsed;
    CalcOptions& options = parsed.options;
    auto fail = [&parsed](std::string message) {
        if (parsed.error.empty()) parsed.error = std::move(message);
    };
    bool haveInput = false;
    bool optionsEnded = false;
    bool coverageGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            if (haveInput) fail("more than one input file");
            options.input = std::string(arg);
            haveInput = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            fail(std::string(name) + " needs a value");
            return std::nullopt;
        };
        auto flag = [&](bool& target) {
            if (inlineValue)
                fail(std::string(name) + " takes no value");
            else
                target = true;
        };
        if (name == "--help" || name == "-h") {
            flag(options.help);
        } else if (name == "--version") {
            flag(options.version);
        } else if (name == "--me-offset") {
            flag(options.meOffset);
        } else if (name == "--coefficients") {
            flag(options.coefficients);
        } else if (name == "--exact") {
            flag(options.exact);
        } else if (name == "--evidence") {
            flag(options.evidence);
        } else if (name == "--compare-orders") {
            flag(options.compareOrders);
        } else if (name == "--extrapolate") {
            flag(options.extrapolate);
        } else if (name == "--selftest") {
            flag(options.selfTest);
        } else if (name == "--coverage") {
            coverageGiven = true;
            if (const auto text = value()) {
                if (*text == "k2")
                    options.coverage = Coverage::K2;
                else if (*text == "t95")
                    options.coverage = Coverage::StudentT95;
                else
                    fail("--coverage takes k2 or t95, not \"" + std::string(*text) + "\"");
            }
        } else if (name == "--evaluate") {
            const bool inlineForm = inlineValue.has_value();
            if (const auto text = value()) {
                Reading reading;
                std::string error;
                if (ReadReading(*text, reading, error))
                    options.readings.push_back(reading);
                else
                    fail(error.empty()
                             ? "--evaluate takes a reading, not \"" + std::string(*text) + "\""
                             : error);
                // Further readings follow as plain arguments.
                while (!inlineForm && i + 1 < args.size() &&
                       ReadReading(args[i + 1], reading, error)) {
                    options.readings.push_back(reading);
                    ++i;
                }
                if (!error.empty()) fail(error);
            }
        } else if (name == "--order") {
            if (const auto text = value(); text && !ReadOrder(*text, options.order))
                fail("--order takes 1 to 5, not \"" + std::string(*text) + "\"");
        } else if (name == "--output") {
            if (const auto text = value()) {
                if (text->empty())
                    fail("--output needs a file name");
                else
                    options.output = std::string(*text);
            }
        } else {
            fail("unknown option " + std::string(arg));
        }
    }
    if (options.selfTest) {
        if (haveInput) fail("--selftest takes no input file");
    } else if (!haveInput) {
        fail("no input file");
    }
    if (options.exact && !options.coefficients) fail("--exact goes with --coefficients");
    if (options.readings.empty()) {
        if (options.extrapolate) fail("--extrapolate goes with --evaluate");
        if (coverageGiven) fail("--coverage goes with --evaluate");
    }
    if (options.help || options.version) parsed.error.clear();
    return parsed;
}

}  // namespace vemtra::cli
