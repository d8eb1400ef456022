#include "cli/options.h"

#include <charconv>

#include "core/number_reader.h"
#include "core/platform_error.h"

namespace vemtra::cli {

const char* const kUsageText =
    "usage: vemtra-calc [options] INPUT\n"
    "       vemtra-calc [options] --output-dir DIR INPUT...\n"
    "  INPUT           input file (an .IN file is converted as on opening); - reads standard "
    "input\n"
    "  --order N       polynomial order 1 to 5 (default 2), lowered when there are too few "
    "points\n"
    "  --me-offset     subtract 32768 from every rawdata value before the fit\n"
    "  --output FILE   write the results to FILE instead of standard output\n"
    "  --coefficients  print only the fitted coefficients, A[j] = %.20Le, one per line\n"
    "  --format F      what the results are: report (default), json (schema vemtra-fit/1),\n"
    "                  csv (the point table), c (a C/C++ header with the coefficients in\n"
    "                  ascending power order and Horner evaluation in double and long double)\n"
    "  --evaluate-file FILE\n"
    "                  raw readings, one per line (- reads standard input): prints CSV\n"
    "                  line,reading,value,u_c,U,k,refusal per line; readings outside the\n"
    "                  calibrated range are refused unless --extrapolate is given\n"
    "  --extrapolate   evaluate readings outside the calibrated range too\n"
    "production line (every INPUT gives DIR/<name>.TXT with the report, written safely):\n"
    "  --output-dir DIR  the results folder; a summary line per input on standard output,\n"
    "                  in input order: CSV, or JSON Lines with --format json; columns file,\n"
    "                  outcome, n, order, standard_deviation, max_abs_difference, pass, message\n"
    "  --force         replace results files that exist (otherwise they are left alone)\n"
    "  --tolerance T   pass when the largest |difference| is at most T\n"
    "  --jobs N        inputs in parallel on N threads (default: the cores)\n"
    "  exit status: 0 every input gave a report (and passed), 1 otherwise, 2 an input could\n"
    "  not be read or a results file not written, 64 usage\n"
    "  --help          show this text\n";

namespace {

bool ReadInt(std::string_view text, int low, int high, int& target) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    target = value;
    return true;
}

// A number as the data lines write it, never the locale's form.
bool ReadTolerance(std::string_view text, std::optional<long double>& target) {
    long double value = 0;
    try {
        if (!ReadNumber(Text(text.begin(), text.end()), value)) return false;
    } catch (const PlatformError&) {
        return false;
    }
    if (!(value >= 0)) return false;
    target = value;
    return true;
}

bool ReadFormat(std::string_view text, OutputFormat& format) {
    const std::pair<std::string_view, OutputFormat> names[] = {{"report", OutputFormat::Report},
                                                               {"json", OutputFormat::Json},
                                                               {"csv", OutputFormat::Csv},
                                                               {"c", OutputFormat::C}};
    for (const auto& [name, value] : names) {
        if (text == name) {
            format = value;
            return true;
        }
    }
    return false;
}

// The combinations that have no meaning, checked once every option is known.
std::string Conflict(const CalcOptions& options) {
    const bool batch = options.outputDir.has_value();
    if (options.inputs.empty()) return "no input file";
    if (options.inputs.size() > 1 && !batch) return "more than one input file needs --output-dir";
    if (options.coefficients && options.format != OutputFormat::Report)
        return "--coefficients and --format exclude each other";
    if (options.evaluateFile && (options.coefficients || options.format != OutputFormat::Report))
        return "--evaluate-file prints its own CSV: no --coefficients or --format with it";
    if (options.extrapolate && !options.evaluateFile) return "--extrapolate needs --evaluate-file";
    if (options.evaluateFile && *options.evaluateFile == "-" && options.inputs[0] == "-")
        return "standard input cannot hold both the input and the readings";
    if (!batch) {
        if (options.force) return "--force needs --output-dir";
        if (options.tolerance) return "--tolerance needs --output-dir";
        if (options.jobs != 0) return "--jobs needs --output-dir";
        return "";
    }
    if (options.output) return "--output and --output-dir exclude each other";
    if (options.coefficients || options.evaluateFile || options.format == OutputFormat::C)
        return "--output-dir writes reports: no --coefficients, --evaluate-file or --format c";
    for (const std::string& input : options.inputs)
        if (input == "-") return "--output-dir needs named input files, not -";
    return "";
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
    ParsedArguments parsed;
    CalcOptions& options = parsed.options;
    auto fail = [&parsed](std::string message) {
        if (parsed.error.empty()) parsed.error = std::move(message);
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            options.inputs.emplace_back(arg);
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
        auto name_value = [&](std::optional<std::string>& target, const char* what) {
            if (const auto text = value()) {
                if (text->empty())
                    fail(std::string(name) + " needs " + what);
                else
                    target = std::string(*text);
            }
        };
        if (name == "--help" || name == "-h") {
            flag(options.help);
        } else if (name == "--me-offset") {
            flag(options.meOffset);
        } else if (name == "--coefficients") {
            flag(options.coefficients);
        } else if (name == "--extrapolate") {
            flag(options.extrapolate);
        } else if (name == "--force") {
            flag(options.force);
        } else if (name == "--order") {
            if (const auto text = value(); text && !ReadInt(*text, 1, 5, options.order))
                fail("--order takes 1 to 5, not \"" + std::string(*text) + "\"");
        } else if (name == "--jobs") {
            if (const auto text = value(); text && !ReadInt(*text, 1, kMaxJobs, options.jobs))
                fail("--jobs takes 1 to " + std::to_string(kMaxJobs) + ", not \"" +
                     std::string(*text) + "\"");
        } else if (name == "--tolerance") {
            if (const auto text = value(); text && !ReadTolerance(*text, options.tolerance))
                fail("--tolerance takes a number 0 or above, not \"" + std::string(*text) + "\"");
        } else if (name == "--format") {
            if (const auto text = value(); text && !ReadFormat(*text, options.format))
                fail("--format takes report, json, csv or c, not \"" + std::string(*text) + "\"");
        } else if (name == "--output") {
            name_value(options.output, "a file name");
        } else if (name == "--output-dir") {
            name_value(options.outputDir, "a folder name");
        } else if (name == "--evaluate-file") {
            name_value(options.evaluateFile, "a file name");
        } else {
            fail("unknown option " + std::string(arg));
        }
    }
    if (parsed.error.empty()) parsed.error = Conflict(options);
    if (options.help) parsed.error.clear();
    return parsed;
}

}  // namespace vemtra::cli
