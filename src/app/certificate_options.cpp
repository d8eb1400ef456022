// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/certificate_options.h"

#include <charconv>
#include <optional>
#include <utility>

#include "core/option_token.h"
#include "core/uncertainty_file.h"

namespace vemtra {
namespace {

// Turns the arguments of a certificate run into CertificateOptions plus at most one error message.
// AsksForCertificate only tells whether such a run is wanted; ParseCertificateArguments then walks
// the arguments once, storing values and checking each by itself. Rules that span several options
// wait until the walk is over, since options may come in any order, and UncertaintyConflict holds
// those about uncertainties. EndsWithPdf vets the --output name, which is what lets TwinName cut
// four characters without looking at them.
bool EndsWithPdf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // A bare ".pdf" has no name before its ending and is refused, also as "dir/.pdf"; "a.pdf",
    // five characters, is the shortest that passes.
    if (base.size() <= 4) return false;
    std::string suffix(base.substr(base.size() - 4));
    // Setting bit 0x20 lowers ASCII letters, 'P' (0x50) to 'p' (0x70), and leaves '.' (0x2E) as it
    // is since the bit is already set, so "cert.PDF" passes too.
    for (char& c : suffix) c = static_cast<char>(c | 0x20);
    return suffix == ".pdf";
}

// Maps an option name to the member it fills, so one branch of the parser serves every row of the
// table. A null member pointer means the name is not in the table, and the parser goes on to its
// other options.
std::optional<long double> CertificateOptions::*UncertaintyOf(std::string_view name) {
    static constexpr std::pair<std::string_view, std::optional<long double> CertificateOptions::*>
        kFields[] = {
            {"--u-ref", &CertificateOptions::uRef},
            {"--u-ref-rel", &CertificateOptions::uRefRelative},
            {"--u-raw", &CertificateOptions::uRaw},
            {"--u-ref-common", &CertificateOptions::uCommon},
            {"--u-reading", &CertificateOptions::uReading},
        };
    for (const auto& [option, field] : kFields)
        if (option == name) return field;
    return nullptr;
}

// The uncertainty options that mean nothing in this combination; "" when they fit.
std::string UncertaintyConflict(const CertificateOptions& options, bool coverageGiven) {
    // The checks run in order and the first conflict found is the one reported.
    if (options.uncertainties && (options.uRef || options.uRefRelative))
        return "--uncertainties and --u-ref or --u-ref-rel exclude each other: give u(y) per "
               "point or for all points";
    if (!options.GivesReference() &&
        (options.uRaw || options.uCommon || options.uReading || coverageGiven))
        return "--u-raw, --u-ref-common, --u-reading and --coverage need the uncertainty of the "
               "reference values: --u-ref, --u-ref-rel or --uncertainties";
    if (options.uncertainties && options.inputs.size() > 1 &&
        !IsUncertaintiesSuffix(*options.uncertainties))
        return "--uncertainties with several inputs takes a suffix such as .U: the file "
               "<input>.U beside each input";
    if (options.uncertainties && IsUncertaintiesSuffix(*options.uncertainties))
        for (const std::string& input : options.inputs)
            if (input == "-")
                return "--uncertainties " + *options.uncertainties +
                       " names a file beside the input: not with -";
    // An empty optional never equals "-", so this is skipped when --uncertainties was not given.
    if (options.uncertainties == "-")
        for (const std::string& input : options.inputs)
            if (input == "-")
                return "standard input cannot hold both the uncertainties and the input";
    return "";
}

}  // namespace

// The ending is cut by length, whatever its case: "dir/cert.PDF" gives "dir/cert.json". The caller
// must pass a name that already ends in those four characters.
std::string TwinName(const std::string& pdfPath) {
    return pdfPath.substr(0, pdfPath.size() - 4) + ".json";
}

bool AsksForCertificate(const std::vector<std::string_view>& args) {
    for (const std::string_view arg : args) {
        // What follows "--" is an input name, even if it reads "--certificate".
        if (arg == "--") return false;
        // The "=" is part of the prefix so that a longer option, such as --certificate-data, does
        // not count as a request.
        if (arg == "--certificate" || arg.starts_with("--certificate=")) return true;
    }
    return false;
}

ParsedCertificate ParseCertificateArguments(const std::vector<std::string_view>& args) {
    ParsedCertificate parsed;
    CertificateOptions& options = parsed.options;
    // Only the first message is kept, so parsing can go on after an error without burying its
    // cause. An empty message changes nothing, which lets the result of UncertaintyConflict be
    // passed in directly.
    auto fail = [&parsed](std::string message) {
        if (parsed.error.empty()) parsed.error = std::move(message);
    };
    bool haveProfile = false, optionsEnded = false, coverageGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" counts as an input, as does an empty argument; the size test also keeps
        // arg[0] from being read on an empty one.
        if (optionsEnded || arg.size() <= 1 || arg[0] != '-') {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionToken token = SplitOption(arg);
        const std::string_view name = token.name;
        const std::optional<std::string_view>& inlineValue = token.inlineValue;
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            // Taking the next argument advances the loop's own index, so the value is not parsed
            // again as an option or input. It is taken even when it starts with a dash.
            if (i + 1 < args.size()) return args[++i];
            fail(std::string(name) + " needs a value");
            return std::nullopt;
        };
        auto once = [&](std::string& into, const char* what) {
            if (const auto text = value()) {
                if (!into.empty() || (what == std::string_view("--certificate") && haveProfile))
                    fail(std::string(what) + " given twice");
                if (text->empty()) fail(std::string(what) + " needs a non-empty value");
                into = std::string(*text);
            }
        };
        auto flag = [&](bool& into) {
            if (inlineValue)
                fail(std::string(name) + " takes no value");
            else
                into = true;
        };
        if (name == "--certificate") {
            once(options.profile, "--certificate");
            haveProfile = true;
        } else if (name == "--certificate-data") {
            once(options.data, "--certificate-data");
        } else if (name == "--output") {
            once(options.output, "--output");
            // An empty name is skipped because once() has already reported it.
            if (!options.output.empty() && !EndsWithPdf(options.output))
                fail("--output needs a file name ending in .pdf, not \"" + options.output + "\"");
        } else if (name == "--output-dir") {
            once(options.outputDir, "--output-dir");
        } else if (name == "--order") {
            if (const auto text = value()) {
                int order = 0;
                const auto [end, ec] =
                    std::from_chars(text->data(), text->data() + text->size(), order);
                // from_chars stops at the first character it cannot use, so the end must be
                // compared as well: "3x" parses as 3 but leaves "x" and is refused. A number too
                // large for int is caught by ec.
                if (ec != std::errc() || end != text->data() + text->size() || order < 1 ||
                    order > 5)
                    fail("--order takes 1 to 5, not \"" + std::string(*text) + "\"");
                else
                    options.order = order;
            }
        } else if (std::optional<long double> CertificateOptions::*field = UncertaintyOf(name)) {
            if (const auto text = value()) {
                if (options.*field) fail(std::string(name) + " given twice");
                options.*field = TypedUncertainty(*text);
                if (!(options.*field))
                    fail(std::string(name) + " takes a standard uncertainty above 0, not \"" +
                         std::string(*text) + "\"");
            }
        } else if (name == "--uncertainties") {
            // The optional must stay untouched until the duplicate test below, so the value goes
            // into a local first.
            std::string file;
            once(file, "--uncertainties");
            if (options.uncertainties) fail("--uncertainties given twice");
            options.uncertainties = file;
        } else if (name == "--coverage") {
            if (const auto text = value()) {
                if (*text != "k2" && *text != "t95")
                    fail("--coverage takes k2 or t95, not \"" + std::string(*text) + "\"");
                options.studentT95 = *text == "t95";
                // An explicit k2 leaves studentT95 false, just as when --coverage is absent, so
                // this flag is what tells UncertaintyConflict that the option was given.
                coverageGiven = true;
            }
        } else if (name == "--me-offset") {
            flag(options.meOffset);
        } else if (name == "--force") {
            flag(options.force);
        } else if (name == "--help" || name == "-h") {
            flag(parsed.help);
        } else {
            fail("unknown option " + std::string(arg));
        }
    }
    if (options.profile.empty()) fail("no --certificate lab profile");
    // Equal emptiness means neither or both were given, and both cases are refused.
    if (options.output.empty() == options.outputDir.empty())
        fail("give either --output CERT.pdf (one input) or --output-dir DIR");
    if (options.inputs.empty()) fail("no input file");
    if (!options.output.empty() && options.inputs.size() > 1)
        fail("--output takes one input; use --output-dir DIR for several");
    fail(UncertaintyConflict(options, coverageGiven));
    // Help wins over every error, including the missing profile and input that a plain --help
    // would otherwise report. "--help=x" does not set the flag, so its error stays.
    if (parsed.help) parsed.error.clear();
    return parsed;
}

}  // namespace vemtra
