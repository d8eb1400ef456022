// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/self_test.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/fit_evidence.h"
#include "core/number_format.h"
#include "core/quiet_run.h"
#include "core/strd_data.h"

namespace vemtra {
namespace {

constexpr double kCertifiedDigits = 15;

long double ReadCertified(const char* text) {
    const std::string_view view(text);
    long double value = 0;
    std::from_chars(view.data(), view.data() + view.size(), value);
    return value;
}

// Rounded to 15 significant digits, in a form that compares as text.
std::string Digits15(long double value) {
    return ScientificText(value, 14);
}

double CorrectDigits(long double value, long double certified, long double scale) {
    if (!std::isfinite(value)) return 0;
    const long double reference = certified != 0 ? std::fabs(certified) : scale;
    const long double error = std::fabs(value - certified);
    if (error == 0 || reference == 0) return kCertifiedDigits;
    const double digits = static_cast<double>(-std::log10(error / reference));
    return std::clamp(digits, 0.0, kCertifiedDigits);
}

bool Matches(long double value, const char* certifiedText, long double scale) {
    const long double certified = ReadCertified(certifiedText);
    if (certified == 0) return std::fabs(value) < 1e-15L * scale;
    return Digits15(value) == Digits15(certified);
}

std::vector<std::string> DataLines(std::string_view data) {
    std::vector<std::string> lines;
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        data.remove_prefix(end + 1);
    }
    return lines;
}

SelfTestSet CheckSet(const StrdSet& set) {
    SelfTestSet checked;
    checked.name = set.name;
    checked.degree = set.degree;
    const RunResult run = RunLines(DataLines(set.data), set.degree, false);
    const FitEvidence evidence = ComputeEvidence(run);
    if (run.order != set.degree || static_cast<int>(run.points.size()) != set.n ||
        evidence.coefficients.size() != set.coefficients.size())
        return checked;  // not passed: the set did not even fit at its degree
    long double scale = 0;
    for (const FitPoint& point : run.points) scale = std::max(scale, std::fabs(point.y));

    auto add = [&](std::string name, const char* certifiedText, long double exact,
                   std::optional<long double> report) {
        const long double certified = ReadCertified(certifiedText);
        SelfTestValue value;
        value.name = std::move(name);
        value.certified = certifiedText;
        value.exact = exact;
        value.exactDigits = CorrectDigits(exact, certified, scale);
        if (report) value.reportDigits = CorrectDigits(*report, certified, scale);
        value.matches = Matches(exact, certifiedText, scale);
        checked.values.push_back(std::move(value));
    };
    for (std::size_t k = 0; k < set.coefficients.size(); ++k) {
        const CoefficientEvidence& c = evidence.coefficients[k];
        // Appended, not "B" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
        add(std::string("B").append(std::to_string(k)), set.coefficients[k], c.exact, c.report);
    }
    // An exact data set (RSS = 0) measured no scatter; its certified standard deviations are
    // the formula's 0, which is what s^2 (X'X)^-1 gives there.
    const long double noScatter = evidence.statistics.s == 0.0L ? 0.0L : NAN;
    for (std::size_t k = 0; k < set.coefficientSd.size(); ++k)
        add(std::string("sd(B").append(std::to_string(k)).append(")"), set.coefficientSd[k],
            evidence.coefficients[k].uncertainty.value_or(noScatter), std::nullopt);
    add("s", set.residualSd, evidence.statistics.s.value_or(NAN), std::nullopt);
    checked.passed = std::all_of(checked.values.begin(), checked.values.end(),
                                 [](const SelfTestValue& v) { return v.matches; });
    return checked;
}

std::string Fixed1(double value) {
    return DecimalsText(value, 1);
}

std::string Pad(std::string text, std::size_t width, bool right = false) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

SelfTestResult RunSelfTest() {
    SelfTestResult result;
    result.passed = true;
    for (const StrdSet& set : StrdSets()) {
        result.sets.push_back(CheckSet(set));
        result.passed = result.passed && result.sets.back().passed;
    }
    return result;
}

std::string SelfTestText(const SelfTestResult& result) {
    std::string text =
        "Self-test: NIST StRD polynomial sets, correct digits against the certified values\n"
        "(-log10 of the relative error, 15 at most; report = the report's normal equations,\n"
        "exact = the exact least squares; a certified 0 is judged against the largest |y|)\n\n";
    text += Pad("Set", 10) + Pad("Value", 8) + Pad("Certified", 24) + Pad("Report", 8, true) +
            Pad("Exact", 8, true) + "  15 digits\n";
    int passedSets = 0;
    for (const SelfTestSet& set : result.sets) {
        bool first = true;
        if (set.values.empty())
            text +=
                Pad(set.name, 10) + "did not fit at degree " + std::to_string(set.degree) + "\n";
        for (const SelfTestValue& value : set.values) {
            text += Pad(first ? set.name : "", 10) + Pad(value.name, 8) + Pad(value.certified, 24) +
                    Pad(value.reportDigits ? Fixed1(*value.reportDigits) : "-", 8, true) +
                    Pad(Fixed1(value.exactDigits), 8, true) +
                    (value.matches ? "  equal\n" : "  DIFFERENT\n");
            first = false;
        }
        if (set.passed) ++passedSets;
    }
    text += "\n" + std::string(result.passed ? "PASSED" : "FAILED") + ": " +
            std::to_string(passedSets) + " of " + std::to_string(result.sets.size()) +
            " sets with the exact method at the certified digits\n";
    return text;
}

}  // namespace vemtra
