// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <charconv>
#include <thread>

#include "core/number_reader.h"
#include "core/option_token.h"
#include "core/platform_error.h"
#include "core/quantity_units.h"
#include "core/typed_reading.h"
#include "core/uncertainty_file.h"

namespace vemtra::cli {

const char* const kUsageText =
    "usage: vemtra-calc [--order N] [--me-offset] [--output FILE] [--coefficients [--exact]]\n"
    "                   [--evidence] [--compare-orders] [--format report|json|csv|c]\n"
    "                   [--evaluate X [X...] | --evaluate-file FILE] [--extrapolate]\n"
    "                   [--inverse Y [Y...]] [--coverage k2|t95] [UNCERTAINTIES] INPUT\n"
    "       vemtra-calc [--order N] [--me-offset] [--format json] [--force] [--tolerance T]\n"
    "                   [--jobs N] [UNCERTAINTIES] --output-dir DIR INPUT...\n"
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
    "                  value, its standard uncertainty, the condition numbers of X'X in raw\n"
    "                  powers and of the centred and scaled design, RSS,\n"
    "                  s = sqrt(RSS / nu) with nu = n - (order + 1), R^2 = 1 - RSS / TSS\n"
    "                  (TSS: squares about the mean reference), adjusted R^2 =\n"
    "                  1 - (RSS / nu) / (TSS / (n - 1)), the correlation of the coefficients,\n"
    "                  every point's difference (calculated - reference), standardized\n"
    "                  difference and curve uncertainty by input line counted from 1\n"
    "                  (outliers: externally studentized residual beyond Student's t at\n"
    "                  5 % / n, Bonferroni), and the order comparison. The report's\n"
    "                  \"Standard deviation\" divides by n - 1; s does not.\n"
    "  --compare-orders  after the report: orders 1 to 5 that leave nu >= 1, with s, adjusted\n"
    "                  R^2, the largest |difference| and the F-test of each order's highest\n"
    "                  term against the order below (order 1 against the mean). Recommended:\n"
    "                  the lowest order whose next term is not significant at the 5 % level\n"
    "                  (p >= 0.05), or 5 when every term up to 5 is; none when the term\n"
    "                  that would decide cannot be tested.\n"
    "  --format F      the results as report (default), json (one document of schema\n"
    "                  vemtra-fit/2: coefficients, evidence, order comparison, every point),\n"
    "                  csv (the point table) or c (a C/C++ header: coefficients in ascending\n"
    "                  power order, offset, raw range, Horner in double and long double;\n"
    "                  refused for a singular fit or an input without data points); with\n"
    "                  known uncertainties json adds fit.weighted and csv and c take the\n"
    "                  weighted curve; json also takes --evaluate and --inverse: each\n"
    "                  reading with its budget in fit.readings\n"
    "  --evaluate X [X...]  the calibrated value of each raw reading X (as typed, 32768 taken\n"
    "                  off with --me-offset) with its expanded uncertainty U = k u, where\n"
    "                  u = sqrt(u_curve^2 + s^2) is the uncertainty of a single new\n"
    "                  measurement, written as GUM 7.2.6 asks (U to two significant digits,\n"
    "                  the value to the same place) with k and the coverage k gives at nu,\n"
    "                  and \"extrapolated\" outside the calibrated range. Takes every\n"
    "                  following argument that is a number; put INPUT first or after --.\n"
    "                  Refused: readings outside the calibrated range, values that are not\n"
    "                  finite, and any reading when nu = 0 or RSS = 0 (no scatter measured).\n"
    "  --evaluate-file FILE  the same for raw readings one per line in FILE (- reads standard\n"
    "                  input; empty lines and lines starting with ; are skipped), as CSV\n"
    "                  line,reading,value,u_c,U,k,nu,coverage,range,refusal with a record\n"
    "                  per reading in full precision\n"
    "  --extrapolate   evaluate readings outside the calibrated range too\n"
    "  --inverse Y [Y...]  the raw reading at which the curve gives the reference value Y (the\n"
    "                  one root inside the calibrated raw range, else refused) with its U,\n"
    "                  through the derivative; takes every following number as --evaluate\n"
    "  --coverage k2|t95  coverage factor of U: k = 2 (default) or Student's t for 95 % at nu\n"
    "                  (at the effective nu_eff of a budget)\n"
    "UNCERTAINTIES: standard uncertainties, each a number above 0 (never changing the report):\n"
    "  --u-ref U       of every reference value; the fit is then weighted: weights 1/u^2,\n"
    "                  the coefficients exact, their covariance (X'WX)^-1 not scaled by the\n"
    "                  residuals, chi^2 with nu = n - (order + 1) and p = P(chi^2_nu >= chi^2):\n"
    "                  consistent when p >= 0.05; orders compared by the chi^2 difference\n"
    "                  test. Shown by --evidence, --compare-orders and every reading.\n"
    "  --u-ref-rel R   relative to |y|: u = sqrt(U^2 + (R |y|)^2) with --u-ref, else R |y|\n"
    "  --uncertainties FILE  one line per data point in the order of the data lines,\n"
    "                  \"u_ref [u_raw]\" (; comments and empty lines skipped; a count that\n"
    "                  differs from the data points is an error). A name that starts with .\n"
    "                  and holds no / is a suffix: .U reads INPUT.U beside each input.\n"
    "  --u-raw U       of every raw reading of the fit (a file's u_raw wins): the fit is then\n"
    "                  a generalized distance regression; needs a u of the reference values\n"
    "  --u-ref-common U  the part common to all reference values (the standard's own\n"
    "                  calibration): never averaged down with n, it is a term of every\n"
    "                  reading's budget; alone, the fit stays unweighted\n"
    "  --u-reading U   of each new raw reading of --evaluate (of Y with --inverse)\n"
    "                  With any of these, a reading's U comes from its budget, term by term:\n"
    "                  u(curve), u(reading) = |P'(x)| u, u(common), u(scatter) = s\n"
    "                  (unweighted fits), k for nu_eff (Welch-Satterthwaite); and\n"
    "                  --evaluate-file writes line,reading,value,u_curve,u_reading,u_common,\n"
    "                  u_scatter,u_combined,U,k,nu_eff,coverage,range,refusal.\n"
    "  --raw-unit TEXT, --ref-unit TEXT  units of the raw readings and reference values,\n"
    "                  over those the input's comment lines give (; Raw unit : mV)\n"
    "  --selftest      fit the NIST StRD polynomial sets (built in) and compare with their\n"
    "                  certified values; exit status 0 only when every exact coefficient,\n"
    "                  standard deviation and s matches to 15 significant digits\n"
    "  --output-dir DIR  the production line: for every INPUT the report in DIR/<name>.TXT,\n"
    "                  written safely and never over an existing file unless --force (a\n"
    "                  missing DIR is made when its parent exists); on\n"
    "                  standard output a summary line per input in input order, CSV (or JSON\n"
    "                  Lines with --format json): file, outcome, n, order, standard_deviation,\n"
    "                  max_abs_difference, pass, message; with --u-ref, --u-ref-rel or\n"
    "                  --uncertainties .U the weighted fit follows each report, and\n"
    "                  chi_squared, nu, p_value, consistent the summary\n"
    "  --force         replace results files that exist\n"
    "  --tolerance T   pass when the largest |difference| of the report is at most T\n"
    "  --jobs N        inputs in parallel on N threads (default: the cores)\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "exit status: 0 report written (self-test passed), 1 input error in the data (self-test\n"
    "failed), 2 platform error, 3 a reading, the exact coefficients or the C header could\n"
    "not be given (the reason on standard error or in the results),\n"
    "64 usage error. With --output-dir: 0 every input gave its report (and passed), 2 an\n"
    "input could not be read or a results file not written, 1 otherwise.\n";

int MaxJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return 4 * static_cast<int>(cores == 0 ? 1 : std::min(cores, 1024u));
}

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
        if (!ReadNumber(WidenLatin1(text), value)) return false;
    } catch (const PlatformError&) {
        return false;
    }
    if (!(value >= 0)) return false;
    target = value;
    return true;
}

// A standard uncertainty: finite and above zero (zero is the same as not giving it).
bool ReadUncertainty(std::string_view text, std::optional<long double>& target) {
    const std::optional<long double> value = TypedUncertainty(text);
    if (!value) return false;
    target = value;
    return true;
}

bool ReadCoverage(std::string_view text, Coverage& coverage) {
    if (text == "k2")
        coverage = Coverage::K2;
    else if (text == "t95")
        coverage = Coverage::StudentT95;
    else
        return false;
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

// The uncertainty options that have no meaning in this combination.
std::string UncertaintyConflict(const CalcOptions& options) {
    const UncertaintyOptions& u = options.uncertainty;
    if (options.selfTest &&
        (u.AsksBudget() || u.raw || !options.inverse.empty() || options.rawUnit || options.refUnit))
        return "--selftest fits its own data: no uncertainty, --inverse or unit options";
    const bool batch = options.outputDir.has_value();
    const bool readings =
        !options.readings.empty() || options.evaluateFile || !options.inverse.empty();
    if (u.file && (u.ref || u.refRelative))
        return "--uncertainties and --u-ref or --u-ref-rel exclude each other: give u(y) per "
               "point or for all points";
    if (u.raw && !u.GivesReference())
        return "--u-raw needs the uncertainty of the reference values too: --u-ref, "
               "--u-ref-rel or --uncertainties";
    if (u.reading && !readings)
        return "--u-reading goes with --evaluate, --evaluate-file or --inverse";
    if (u.common && !readings && !u.GivesReference())
        return "--u-ref-common goes with --evaluate, --evaluate-file, --inverse or an "
               "uncertainty of the reference values";
    if (batch) {
        if (!options.inverse.empty())
            return "--output-dir writes reports and a summary: no --inverse";
        if (u.file && !IsUncertaintiesSuffix(*u.file))
            return "--uncertainties with --output-dir takes a suffix such as .U: the file "
                   "<input>.U beside each input";
        return "";
    }
    if (options.exact && u.GivesReference())
        return "--exact gives the unweighted exact coefficients: with known uncertainties the "
               "weighted ones are in --evidence";
    if (u.GivesReference() && !readings && !options.evidence && !options.compareOrders &&
        options.format == OutputFormat::Report)
        return "an uncertainty of the reference values shows in --evidence, --compare-orders, "
               "--evaluate, --evaluate-file, --inverse, --format or --output-dir: give one of "
               "them";
    if (u.file && IsUncertaintiesSuffix(*u.file) && options.inputs.size() == 1 &&
        options.inputs[0] == "-")
        return "--uncertainties " + *u.file + " names a file beside the input: not with -";
    if (u.file && *u.file == "-" &&
        ((!options.inputs.empty() && options.inputs[0] == "-") ||
         (options.evaluateFile && *options.evaluateFile == "-")))
        return "standard input cannot hold both the uncertainties and the input or readings";
    if (!options.inverse.empty() && options.evaluateFile)
        return "--evaluate-file prints its own CSV: no --inverse with it";
    return "";
}

// The combinations that have no meaning, checked once every option is known.
std::string Conflict(const CalcOptions& options, bool coverageGiven) {
    const bool batch = options.outputDir.has_value();
    const bool evaluating = !options.readings.empty() || options.evaluateFile;
    const bool inverting = !options.inverse.empty();
    if (options.selfTest) {
        if (!options.inputs.empty()) return "--selftest takes no input file";
    } else if (options.inputs.empty()) {
        return "no input file";
    }
    if (options.exact && !options.coefficients) return "--exact goes with --coefficients";
    if (!evaluating) {
        if (options.extrapolate) return "--extrapolate goes with --evaluate";
        if (coverageGiven && !inverting) return "--coverage goes with --evaluate";
    }
    if (!options.readings.empty() && options.evaluateFile)
        return "--evaluate and --evaluate-file exclude each other";
    if (options.format != OutputFormat::Report &&
        (options.coefficients || options.evidence || options.compareOrders || options.evaluateFile))
        return "--format gives its own results: no --coefficients, --evidence, "
               "--compare-orders or --evaluate-file with it";
    if (options.format != OutputFormat::Report && options.format != OutputFormat::Json &&
        (evaluating || (!batch && inverting)))
        return "--format csv and c give their own results: --evaluate and --inverse go with "
               "the report or --format json";
    if (options.evaluateFile && (options.coefficients || options.evidence || options.compareOrders))
        return "--evaluate-file prints its own CSV: no --coefficients, --evidence or "
               "--compare-orders with it";
    if (options.evaluateFile && *options.evaluateFile == "-" && !options.inputs.empty() &&
        options.inputs[0] == "-")
        return "standard input cannot hold both the input and the readings";
    if (!batch) {
        if (options.inputs.size() > 1) return "more than one input file needs --output-dir";
        if (options.force) return "--force needs --output-dir";
        if (options.tolerance) return "--tolerance needs --output-dir";
        if (options.jobs != 0) return "--jobs needs --output-dir";
        return "";
    }
    if (options.output) return "--output and --output-dir exclude each other";
    if (options.selfTest || options.coefficients || options.evidence || options.compareOrders ||
        evaluating || options.format == OutputFormat::C)
        return "--output-dir writes reports and a summary: no --selftest, --coefficients, "
               "--evidence, --compare-orders, --evaluate or --format c";
    for (const std::string& input : options.inputs)
        if (input == "-") return "--output-dir needs named input files, not -";
    return "";
}

// The flags: options that take no value, and what each sets.
bool CalcOptions::*FlagOf(std::string_view name) {
    static constexpr std::pair<std::string_view, bool CalcOptions::*> kFlags[] = {
        {"--help", &CalcOptions::help},
        {"-h", &CalcOptions::help},
        {"--version", &CalcOptions::version},
        {"--me-offset", &CalcOptions::meOffset},
        {"--coefficients", &CalcOptions::coefficients},
        {"--exact", &CalcOptions::exact},
        {"--evidence", &CalcOptions::evidence},
        {"--compare-orders", &CalcOptions::compareOrders},
        {"--extrapolate", &CalcOptions::extrapolate},
        {"--selftest", &CalcOptions::selfTest},
        {"--force", &CalcOptions::force},
    };
    for (const auto& [flag, member] : kFlags)
        if (flag == name) return member;
    return nullptr;
}

// The options that take a standard uncertainty, and what each sets.
std::optional<long double> UncertaintyOptions::*UncertaintyOf(std::string_view name) {
    static constexpr std::pair<std::string_view, std::optional<long double> UncertaintyOptions::*>
        kUncertainties[] = {
            {"--u-ref", &UncertaintyOptions::ref},
            {"--u-ref-rel", &UncertaintyOptions::refRelative},
            {"--u-raw", &UncertaintyOptions::raw},
            {"--u-ref-common", &UncertaintyOptions::common},
            {"--u-reading", &UncertaintyOptions::reading},
        };
    for (const auto& [option, member] : kUncertainties)
        if (option == name) return member;
    return nullptr;
}

// One pass over the arguments: inputs, flags, options with a value; the first problem is kept.
class ArgumentReader {
  public:
    explicit ArgumentReader(const std::vector<std::string_view>& args) : args_(args) {}

    ParsedArguments Read() {
        bool optionsEnded = false;
        for (; at_ < args_.size(); ++at_) {
            const std::string_view arg = args_[at_];
            if (optionsEnded || arg.size() <= 1 || arg[0] != '-')
                options().inputs.emplace_back(arg);
            else if (arg == "--")
                optionsEnded = true;
            else
                Option(arg);
        }
        if (parsed_.error.empty()) parsed_.error = Conflict(options(), coverageGiven_);
        if (parsed_.error.empty()) parsed_.error = UncertaintyConflict(options());
        if (options().help || options().version) parsed_.error.clear();
        return std::move(parsed_);
    }

  private:
    CalcOptions& options() { return parsed_.options; }

    void Fail(std::string message) {
        if (parsed_.error.empty()) parsed_.error = std::move(message);
    }

    // The option's value: after "=", or the next argument.
    std::optional<std::string_view> Value() {
        if (token_.inlineValue) return token_.inlineValue;
        if (at_ + 1 < args_.size()) return args_[++at_];
        Fail(std::string(token_.name) + " needs a value");
        return std::nullopt;
    }

    void Option(std::string_view arg) {
        token_ = SplitOption(arg);
        const std::string_view name = token_.name;
        if (bool CalcOptions::*flag = FlagOf(name)) {
            if (token_.inlineValue)
                Fail(std::string(name) + " takes no value");
            else
                options().*flag = true;
        } else if (name == "--evaluate") {
            Readings(options().readings);
        } else if (name == "--inverse") {
            Readings(options().inverse);
        } else if (name == "--uncertainties") {
            Name(options().uncertainty.file, "a file name or a suffix such as .U");
        } else if (name == "--raw-unit") {
            Unit(options().rawUnit);
        } else if (name == "--ref-unit") {
            Unit(options().refUnit);
        } else if (name == "--output") {
            Name(options().output, "a file name");
        } else if (name == "--output-dir") {
            Name(options().outputDir, "a folder name");
        } else if (name == "--evaluate-file") {
            Name(options().evaluateFile, "a file name");
        } else if (!Setting(name)) {
            Fail("unknown option " + std::string(arg));
        }
    }

    // The options whose value is a choice or a number. False for any other name.
    bool Setting(std::string_view name) {
        CalcOptions& o = options();
        auto read = [&](bool (*valid)(std::string_view, CalcOptions&), const std::string& takes) {
            if (const auto text = Value(); text && !valid(*text, o))
                Fail(std::string(name) + " takes " + takes + ", not \"" + std::string(*text) +
                     "\"");
        };
        if (name == "--coverage") {
            coverageGiven_ = true;
            read([](std::string_view t, CalcOptions& c) { return ReadCoverage(t, c.coverage); },
                 "k2 or t95");
        } else if (name == "--order") {
            read([](std::string_view t, CalcOptions& c) { return ReadInt(t, 1, 5, c.order); },
                 "1 to 5");
        } else if (name == "--jobs") {
            read(
                [](std::string_view t, CalcOptions& c) { return ReadInt(t, 1, MaxJobs(), c.jobs); },
                "1 to " + std::to_string(MaxJobs()) + " (4 per core)");
        } else if (name == "--tolerance") {
            read([](std::string_view t, CalcOptions& c) { return ReadTolerance(t, c.tolerance); },
                 "a number 0 or above");
        } else if (const auto member = UncertaintyOf(name)) {
            if (const auto text = Value(); text && !ReadUncertainty(*text, o.uncertainty.*member))
                Fail(std::string(name) + " takes a standard uncertainty above 0, not \"" +
                     std::string(*text) + "\"");
        } else if (name == "--format") {
            read([](std::string_view t, CalcOptions& c) { return ReadFormat(t, c.format); },
                 "report, json, csv or c");
        } else {
            return false;
        }
        return true;
    }

    // A file or folder name: any text but an empty one.
    void Name(std::optional<std::string>& target, const char* what) {
        if (const auto text = Value()) {
            if (text->empty())
                Fail(std::string(token_.name) + " needs " + what);
            else
                target = std::string(*text);
        }
    }

    // A unit as the user gives it: printable UTF-8 of a unit's length.
    void Unit(std::optional<std::string>& target) {
        if (const auto text = Value()) {
            if (const std::string refusal = UnitRefusal(*text); !refusal.empty())
                Fail(std::string(token_.name) + ": " + refusal);
            else
                target = std::string(*text);
        }
    }

    // --evaluate X (or --inverse Y): one number, and with "--evaluate X" (not "=X") every
    // following argument that is written as a number.
    void Readings(std::vector<cli::Reading>& target) {
        const bool inlineForm = token_.inlineValue.has_value();
        const auto text = Value();
        if (!text || !Reading(*text, target)) return;
        while (!inlineForm && at_ + 1 < args_.size()) {
            const TypedReading next = ReadTypedReading(args_[at_ + 1]);
            if (next.kind != TypedReading::Value && next.kind != TypedReading::OutOfRange) break;
            ++at_;
            if (!Reading(args_[at_], target)) return;
        }
    }

    bool Reading(std::string_view text, std::vector<cli::Reading>& target) {
        TypedReading reading = ReadTypedReading(text);
        if (reading.kind != TypedReading::Value) {
            Fail(std::string(token_.name) + ": " + reading.refusal);
            return false;
        }
        target.push_back({std::string(text), reading.value});
        return true;
    }

    const std::vector<std::string_view>& args_;
    std::size_t at_ = 0;
    OptionToken token_;
    ParsedArguments parsed_;
    bool coverageGiven_ = false;
};

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
    return ArgumentReader(args).Read();
}

}  // namespace vemtra::cli
