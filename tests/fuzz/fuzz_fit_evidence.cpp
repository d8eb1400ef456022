// SPDX-License-Identifier: GPL-3.0-or-later
// The fit evidence of any run that ends in a report: the first byte picks the order (1 to 5)
// and the offset box, the rest are the editor's lines. Properties, all facts of least squares
// rather than restatements of the code: nothing throws but the run's own platform errors;
// the counts agree (nu = n - p); RSS >= 0 and s^2 = RSS / nu; R^2 <= 1; every internally
// studentized residual lies within sqrt(nu); trust digits lie in 0..19; the order comparison
// lists ascending orders with p-values in [0, 1] and recommends one of them; and a reading at a
// fitted point gives a prediction uncertainty of at least s. And the quick routes (fixed-width
// integers, double-word roundings) give the exact GMP routes' bits: the sums, the largest
// residual and every point's record. The evidence text's point table holds a row for each point,
// its fields reading back as the record's values to the places printed.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/evidence_text.h"
#include "core/fit_evidence.h"
#include "core/outlier_rule.h"
#include "core/platform_error.h"
#include "core/point_evidence.h"
#include "core/quiet_run.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kMaxLines = 400;  // the exact arithmetic is the cost, not the line count

std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size && lines.size() <= kMaxLines; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    return lines;
}

bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;  // the 80 bits, sign of zero included
}

bool SameBits(const std::optional<long double>& a, const std::optional<long double>& b) {
    return a.has_value() == b.has_value() && (!a || SameBits(*a, *b));
}

// The quick routes against the exact ones on the run's points.
void CompareRoutes(const vemtra::RunResult& run, const std::string& context) {
    const vemtra::ScaledPoints scaled = vemtra::ScalePoints(run.points);
    if (scaled.tooWide) return;
    const vemtra::ScaledPoints gmp = vemtra::ScalePoints(run.points, false);
    FUZZ_CHECK(scaled.powerSums == gmp.powerSums && scaled.momentSums == gmp.momentSums &&
                   scaled.sumY == gmp.sumY && scaled.sumY2 == gmp.sumY2,
               context + " sums in words");
    const vemtra::ExactSolution solution =
        vemtra::SolveExact(scaled, run.order, vemtra::Residuals::Largest);
    if (solution.det == 0) return;
    const vemtra::ExactSolution kept =
        vemtra::SolveExact(scaled, run.order, vemtra::Residuals::All);
    FUZZ_CHECK(solution.largestAbsResidual == kept.largestAbsResidual &&
                   solution.largestResidual == kept.largestResidual,
               context + " largest residual in words");
    const int n = static_cast<int>(run.points.size()), nu = n - run.order - 1;
    const vemtra::PointFit fit{&run.points, &scaled, &solution, nu,
                               vemtra::OutlierRuleFor(static_cast<std::size_t>(n), nu).critical};
    const auto quickRoute = vemtra::EvidenceOfPoints(fit, vemtra::PointRoute::Quick);
    const auto exactRoute = vemtra::EvidenceOfPoints(fit, vemtra::PointRoute::Exact);
    FUZZ_CHECK(quickRoute.largestAbsResidual == kept.largestAbsResidual &&
                   quickRoute.largestResidual == kept.largestResidual &&
                   exactRoute.largestAbsResidual == kept.largestAbsResidual &&
                   exactRoute.largestResidual == kept.largestResidual,
               context + " largest residual of the point loops");
    const auto &quick = quickRoute.records, &exact = exactRoute.records;
    for (std::size_t i = 0; i < quick.size() && i < exact.size(); ++i) {
        const vemtra::PointEvidence &q = quick[i], &e = exact[i];
        FUZZ_CHECK(SameBits(q.calculated, e.calculated) && SameBits(q.difference, e.difference) &&
                       SameBits(q.curveUncertainty, e.curveUncertainty) &&
                       SameBits(q.standardized, e.standardized) &&
                       SameBits(q.studentized, e.studentized) &&
                       q.suspectedOutlier == e.suspectedOutlier,
                   context + " quick route at line " + std::to_string(q.line));
    }
    FUZZ_CHECK(quick.size() == exact.size(), context + " point count");
}

// A field of the table read back, or false for a text that is no number.
bool ReadBack(const std::string& text, long double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool Near(long double printed, long double value, long double relative, long double absolute) {
    return std::fabs(printed - value) <= relative * std::fabs(value) + absolute;
}

// A field of the table against its value: read back where the value is an ordinary number
// or zero (denormals read back as out of range; infinities and NaNs are not compared).
bool Shows(const std::string& text, long double value, long double relative, long double absolute) {
    if (!std::isnormal(value) && value != 0) return !text.empty();
    long double printed = 0;
    return ReadBack(text, printed) && Near(printed, value, relative, absolute);
}

// Every point's row: its line, then x, reference, calculated, difference at 10 significant digits,
// the standardized residual at 3 decimals and u(curve) at 7 digits (or "-"), the mark last.
void CheckPointTable(const vemtra::FitEvidence& evidence, const std::string& context) {
    std::string written;
    vemtra::WriteEvidenceText(evidence, "\n", [&](std::string_view text) { written += text; });
    std::string joined;
    for (const std::string& line : vemtra::EvidenceLines(evidence)) joined += line + "\n";
    FUZZ_CHECK(written == joined, context + " the written text and the lines differ");
    std::istringstream rows(written);
    std::string row;
    while (std::getline(rows, row) && row.rfind("Line ", 0) != 0) {
    }
    for (const vemtra::PointEvidence& p : evidence.points) {
        FUZZ_CHECK(static_cast<bool>(std::getline(rows, row)), context + " rows missing");
        std::istringstream fields(row);
        std::vector<std::string> f;
        for (std::string field; fields >> field;) f.push_back(field);
        const std::string at = " row of line " + std::to_string(p.line) + ": " + row;
        FUZZ_CHECK(f.size() == (p.suspectedOutlier ? 8u : 7u), context + " fields" + at);
        FUZZ_CHECK(f[0] == std::to_string(p.line), context + " line" + at);
        const long double values[] = {p.x, p.y, p.calculated, p.difference};
        for (int k = 0; k < 4; ++k)
            FUZZ_CHECK(Shows(f[static_cast<std::size_t>(k) + 1], values[k], 6e-10L, 0),
                       context + " value " + std::to_string(k + 1) + at);
        if (p.standardized)
            FUZZ_CHECK(Shows(f[5], *p.standardized, 1e-18L, 5e-4L), context + " standardized" + at);
        else
            FUZZ_CHECK(f[5] == "-", context + " standardized" + at);
        if (p.curveUncertainty)
            FUZZ_CHECK(Shows(f[6], *p.curveUncertainty, 6e-7L, 0), context + " u(curve)" + at);
        else
            FUZZ_CHECK(f[6] == "-", context + " u(curve)" + at);
        if (p.suspectedOutlier) FUZZ_CHECK(f[7] == "outlier?", context + " mark" + at);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int order = data[0] % 5 + 1;
    const bool offset = (data[0] & 0x80) != 0;
    const std::vector<std::string> lines = Lines(data + 1, size - 1);
    vemtra::RunResult run;
    try {
        run = vemtra::RunLines(lines, order, offset);
    } catch (const vemtra::PlatformError&) {
        return 0;  // the run's own stop: no report, no evidence
    }
    if (run.ending != vemtra::RunEnding::Report) return 0;
    const std::string context = "order " + std::to_string(order) + (offset ? " offset" : "") +
                                ", " + std::to_string(run.points.size()) + " points";

    const vemtra::FitEvidence evidence = vemtra::ComputeEvidence(run);
    const vemtra::FitStatistics& st = evidence.statistics;
    FUZZ_CHECK(st.n == static_cast<int>(run.points.size()) && st.p == run.order + 1 &&
                   st.nu == st.n - st.p,
               context + " counts");
    if (!evidence.unavailable.empty()) return 0;
    CompareRoutes(run, context);
    if (!evidence.singular) CheckPointTable(evidence, context);
    // No order is recommended without rows; with rows, one may be withheld when none was tested.
    FUZZ_CHECK(!evidence.orders.rows.empty() || evidence.orders.recommended == 0,
               context + " recommendation without rows");
    int previous = 0;
    bool recommendedListed = evidence.orders.recommended == 0;
    for (const vemtra::OrderRow& row : evidence.orders.rows) {
        FUZZ_CHECK(row.order > previous && row.nu >= 1 && row.s >= 0, context + " order row");
        FUZZ_CHECK(!row.pValue || (*row.pValue >= 0 && *row.pValue <= 1), context + " p-value");
        previous = row.order;
        recommendedListed = recommendedListed || row.order == evidence.orders.recommended;
    }
    FUZZ_CHECK(recommendedListed, context + " recommended order not compared");
    if (evidence.singular) {
        FUZZ_CHECK(evidence.coefficients.empty(), context + " singular with coefficients");
        return 0;
    }
    FUZZ_CHECK(static_cast<int>(evidence.coefficients.size()) == st.p, context + " coefficients");
    for (const vemtra::CoefficientEvidence& c : evidence.coefficients) {
        FUZZ_CHECK(c.trustDigits >= 0 && c.trustDigits <= 19, context + " trust digits");
        // Withheld, with its reason, at nu = 0 and when no scatter was measured (RSS = 0).
        FUZZ_CHECK(c.uncertainty.has_value() == st.uncertaintyWithheld.empty(),
                   context + " uncertainty presence");
    }
    FUZZ_CHECK(st.rss >= 0, context + " RSS");
    FUZZ_CHECK(st.s.has_value() == (st.nu > 0), context + " s presence");
    if (st.s && st.rss > 1e-4000L && st.rss < 1e4000L) {
        const long double s2 = st.rss / st.nu;
        FUZZ_CHECK(std::fabs(*st.s * *st.s - s2) <= 1e-15L * s2, context + " s^2 = RSS / nu");
    }
    FUZZ_CHECK(!st.rSquared || *st.rSquared <= 1, context + " R^2 above 1");
    const long double bound = std::sqrt(static_cast<long double>(st.nu)) * (1 + 1e-15L);
    for (const vemtra::PointEvidence& point : evidence.points)
        FUZZ_CHECK(!point.standardized || std::fabs(*point.standardized) <= bound,
                   context + " standardized residual beyond sqrt(nu) at line " +
                       std::to_string(point.line));
    // Outliers by the rule that accounts for n: flagged exactly beyond the critical value, which
    // exists when a point can be tested at all; t has z's sign and grows with |z|:
    // t^2 = z^2 (nu - 1) / (nu - z^2).
    FUZZ_CHECK(st.outlierCritical.has_value() == (st.nu >= 2 && st.uncertaintyWithheld.empty()),
               context + " outlier critical value presence");
    FUZZ_CHECK(!st.outlierRule.empty(), context + " outlier rule in words");
    for (const vemtra::PointEvidence& point : evidence.points) {
        const std::string at = " at line " + std::to_string(point.line);
        FUZZ_CHECK(point.suspectedOutlier == (point.studentized && st.outlierCritical &&
                                              std::fabs(*point.studentized) > *st.outlierCritical),
                   context + " outlier flag not the rule" + at);
        if (!point.studentized || !point.standardized) continue;
        const long double z = *point.standardized, t = *point.studentized;
        FUZZ_CHECK((z < 0) == (t < 0), context + " studentized sign" + at);
        const long double rest = st.nu - z * z;
        if (rest > 1e-3L * st.nu && z * z > 1e-4000L)
            FUZZ_CHECK(std::fabs(t * t * rest - z * z * (st.nu - 1)) <= 1e-12L * z * z * st.nu,
                       context + " studentized against standardized" + at);
    }
    FUZZ_CHECK(!(st.centredConditionNumber < 1), context + " centred condition number below 1");
    if (st.nu > 0 && !evidence.points.empty()) {
        const long double reading = evidence.points.front().x + (evidence.offset ? 32768.0L : 0.0L);
        const vemtra::EvaluationResult result = vemtra::Evaluate(evidence, reading, true);
        FUZZ_CHECK(result.prediction || !result.refusal.empty(), context + " silent refusal");
        if (result.prediction)
            FUZZ_CHECK(!(result.prediction->predictionUncertainty < *st.s),
                       context + " prediction uncertainty below s");
    }
    return 0;
}
