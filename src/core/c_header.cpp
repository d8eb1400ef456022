// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/c_header.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "core/known_uncertainty.h"
#include "core/known_uncertainty_text.h"
#include "core/number_format.h"
#include "core/report.h"
#include "core/report_figures.h"

namespace vemtra {
namespace {

// Text from outside inside a block comment: only characters that can neither end the comment
// nor open a nested one, nor leave the line.
std::string CommentSafe(std::string_view text) {
    std::string safe;
    for (const char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view(" ._-+,:;()[]=@#%~/").find(c) != std::string_view::npos;
        safe += plain ? c : '?';
    }
    return safe;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool FitsDouble(long double value) {
    return std::fabs(value) <= static_cast<long double>(std::numeric_limits<double>::max());
}

// A double literal that reads back as the nearest double of value; always with a point or an
// exponent, so C reads it as a floating constant.
std::string DoubleLiteral(long double value) {
    std::string text = RoundTripText(static_cast<double>(value));
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string CIdentifierStem(std::string_view inputPath) {
    std::string_view name = inputPath.substr(inputPath.rfind('/') + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    std::string stem = "cal_";
    for (const char c : name) {
        const bool keep =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep)
            stem += c;
        else if (stem.back() != '_')
            stem += '_';
    }
    // A trailing "_" would meet the "_" of the suffixes: "__" is reserved in C++.
    while (stem.back() == '_') stem.pop_back();
    return stem;
}

std::string GeneratedTime() {
    std::time_t when = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        long long seconds = 0;
        const std::string_view text(epoch);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (ec == std::errc() && end == text.data() + text.size() && seconds >= 0 &&
            seconds <= 253402300799LL)  // up to the end of year 9999
            when = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    // Digits only: no locale names.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string CHeader(const RunResult& run, const CHeaderSource& source) {
    const std::string stem = CIdentifierStem(source.inputPath);
    const std::string macro = Upper(stem);
    const int order = run.order;
    const std::string count = std::to_string(order + 1);
    const long double offset = run.offset ? kMeOffset : 0.0L;

    const auto [rawMin, rawMax] = RawReadingRange(run);
    // The weighted curve, when there is one, is the one every output carries.
    const KnownUncertaintyFit* known =
        source.known != nullptr && source.known->error.empty() &&
                source.known->coefficients.size() == static_cast<std::size_t>(order) + 1
            ? source.known
            : nullptr;
    auto coefficient = [&](int j) {
        return known ? known->coefficients[static_cast<std::size_t>(j)] : run.coefficients[j + 1];
    };
    bool doubleForm = true;
    for (int j = 0; j <= order; ++j) doubleForm = doubleForm && FitsDouble(coefficient(j));

    std::string h;
    h += "/* Calibration polynomial made by vemtra-calc.\n";
    h += " * Input: " + CommentSafe(source.inputPath) + "\n";
    h += " * Generated: " + CommentSafe(source.generated) + "\n";
    h +=
        " * Order " + std::to_string(order) + " from " + std::to_string(run.points.size()) +
        " points; " +
        (run.offset ? "the ME offset 32768 is subtracted from the raw reading.\n" : "no offset.\n");
    if (known) {
        h += " * Weighted fit with known uncertainties: " + CommentSafe(KnownMethodText(*known)) +
             ".\n";
        if (!known->converged) h += " * WARNING: the iterations did not converge.\n";
    }
    h += " *\n";
    std::string sum = "c[0]";
    // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an overlapping
    // copy (a false -Wrestrict warning).
    for (int j = 1; j <= order; ++j) {
        sum.append(" + c[").append(std::to_string(j)).append("]*x");
        if (j > 1) sum.append("^").append(std::to_string(j));
    }
    h += " * value = " + sum + ",  x = raw - " + macro + "_OFFSET\n";
    h += " * The coefficient arrays are in ASCENDING power order: c[k] multiplies x^k.\n";
    if (known) {
        h += " * The long double form holds the weighted fit's 80-bit coefficients exactly (x87\n";
        h += " * extended precision); the double form holds the nearest doubles.\n";
    } else {
        h += " * The long double form holds the report's 80-bit coefficients exactly (x87 "
             "extended\n";
        h += " * precision) and gives the report's calculated values; the double form holds the\n";
        h += " * nearest doubles.\n";
    }
    h += " * Calibrated raw range: " + macro + "_RAW_MIN to " + macro +
         "_RAW_MAX; beyond it the curve is an extrapolation.\n";
    h += " */\n";
    h += "#ifndef " + macro + "_H\n#define " + macro + "_H\n\n";
    h += "#define " + macro + "_ORDER " + std::to_string(order) + "\n";
    h += "#define " + macro + "_COEFFICIENT_COUNT " + count + "\n";
    h += "#define " + macro + "_OFFSET " + DoubleLiteral(offset) + "\n";
    h += "/* Raw readings of the calibration points, as typed. */\n";
    h += "#define " + macro + "_RAW_MIN " + Exponent21(rawMin) + "L\n";
    h += "#define " + macro + "_RAW_MAX " + Exponent21(rawMax) + "L\n";
    if (known) {
        h += "/* The weighted fit's chi^2 = sum of (residual / u)^2 and its degrees of freedom. "
             "*/\n";
        h += "#define " + macro + "_CHI_SQUARED " + Exponent21(known->chiSquared) + "L\n";
        h += "#define " + macro + "_NU " + std::to_string(known->nu) + "\n";
    } else {
        h += "/* The report's standard deviation: sqrt(sum of squared differences / (n - 1)). */\n";
        h += "#define " + macro + "_STANDARD_DEVIATION " + Exponent21(source.standardDeviation) +
             "L\n";
    }
    if (!known && source.residualS) {
        h += "/* The regression's residual standard deviation s = sqrt(RSS / (n - order - 1)). "
             "*/\n";
        if (*source.residualS == 0)
            h += "/* s = 0: the points lie exactly on the curve, so no scatter was measured (that "
                 "is not zero uncertainty). */\n";
        h += "#define " + macro + "_S " + Exponent21(*source.residualS) + "L\n";
    }
    h += "\n";

    auto array = [&](const std::string& type, const std::string& suffix, auto literal) {
        std::string text = "/* Ascending power order: element k multiplies x^k. */\n";
        text += "static const " + type + " " + stem + "_coefficients_ascending" + suffix + "[" +
                count + "] = {\n";
        for (int j = 0; j <= order; ++j)
            text += "    " + literal(coefficient(j)) + ", /* x^" + std::to_string(j) + " */\n";
        return text + "};\n\n";
    };
    auto horner = [&](const std::string& type, const std::string& suffix) {
        std::string text = "/* Horner evaluation from the highest power down. */\n";
        text += "static inline " + type + " " + stem + "_value" + suffix + "(" + type + " raw) {\n";
        text += "    const " + type + " x = raw - " + macro + "_OFFSET;\n";
        text += "    " + type + " value = " + stem + "_coefficients_ascending" + suffix + "[" +
                std::to_string(order) + "];\n";
        text += "    int k;\n";
        text += "    for (k = " + std::to_string(order - 1) + "; k >= 0; --k)\n";
        text +=
            "        value = value * x + " + stem + "_coefficients_ascending" + suffix + "[k];\n";
        return text + "    return value;\n}\n\n";
    };

    if (doubleForm) {
        h += array("double", "", [](long double c) { return DoubleLiteral(c); });
        h += horner("double", "");
    } else {
        h += "/* No double form: a coefficient lies beyond the range of double. */\n\n";
    }
    h += array("long double", "_ld", [](long double c) { return Exponent21(c) + "L"; });
    h += horner("long double", "_ld");
    h += "#endif /* " + macro + "_H */\n";
    return h;
}

std::string CHeaderRefusal(const RunResult& run, const FitEvidence* evidence,
                           const KnownUncertaintyFit* known) {
    if (run.points.empty()) return "the input has no data points";
    if (known != nullptr && !known->error.empty()) return "no weighted fit: " + known->error;
    if (evidence != nullptr && evidence->singular)
        return std::string("singular: ") + kSingularReason;
    return {};
}

std::string CHeaderOf(const RunResult& run, const FitEvidence* evidence, std::string_view inputPath,
                      const KnownUncertaintyFit* known) {
    CHeaderSource source{std::string(inputPath), GeneratedTime(),
                         FiguresOfReport(run).standardDeviation, std::nullopt, known};
    if (evidence != nullptr && evidence->unavailable.empty() && !evidence->singular)
        source.residualS = evidence->statistics.s;
    return CHeader(run, source);
}

}  // namespace vemtra
