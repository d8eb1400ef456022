// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/evidence_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/number_format.h"
#include "core/value_uncertainty.h"
#include "core/word_wrap.h"

namespace vemtra {
namespace {

// Ten significant digits: statistics.
std::string Short(long double value) {
    return SignificantText(value, 10);
}

// Seven significant digits, always with an exponent: uncertainties.
std::string Uncertainty(long double value) {
    return ScientificText(value, 6);
}

// A column: left-aligned fields keep a blank after them, right-aligned ones a blank before
// them, whatever their length, so no two fields ever touch.
std::string Pad(const std::string& text, std::size_t width, bool right = false) {
    const std::string fill(text.size() < width ? width - text.size() : 1, ' ');
    return right ? fill + text : text + fill;
}

std::string Optional(const std::optional<long double>& value, std::string (*format)(long double),
                     const char* none = "-") {
    return value ? format(*value) : std::string(none);
}

std::string OptionalText(const std::optional<long double>& value, int digits,
                         const char* none = "not defined") {
    return value ? SignificantText(*value, digits) : none;
}

}  // namespace

std::string SingularSentence() {
    return std::string("Singular: ") + kSingularReason +
           ", so the points do not determine a polynomial of this order: there are no exact "
           "coefficients, uncertainties or statistics of the fit.";
}

namespace {

// Where the lines go: a list of lines, or one text with line ends (thousands of point lines
// then cost no allocation each).
class LineSink {
  public:
    explicit LineSink(std::vector<std::string>& lines) : lines_(&lines) {}
    LineSink(TextBlocks& blocks, const char* lineEnd) : blocks_(&blocks), lineEnd_(lineEnd) {}
    void Add(std::string_view line) {
        if (lines_) {
            lines_->emplace_back(line);
            return;
        }
        blocks_->text().append(line).append(lineEnd_);
        blocks_->Spill();
    }
    void AddWrapped(const std::string& text, std::size_t width) {
        for (const std::string& line : WrappedWords(text, width)) Add(line);
    }

  private:
    std::vector<std::string>* lines_ = nullptr;
    TextBlocks* blocks_ = nullptr;
    const char* lineEnd_ = "";
};

// The two condition numbers and what each says.
void ConditionLines(const FitStatistics& st, LineSink& sink) {
    sink.AddWrapped("Condition number of the normal matrix X'X in raw powers: " +
                        ScientificText(st.conditionNumber, 3) + " (" + kRawConditionMeaning + ").",
                    78);
    sink.AddWrapped(
        "Condition number of the centred and scaled design T'T, in t = (x - centre) / "
        "scale over the calibrated range: " +
            ScientificText(st.centredConditionNumber, 3) + " (" + kCentredConditionMeaning + ").",
        78);
}

// "lines 12 (t = 41.2), 40 (t = -5.1)" or "none".
std::string OutlierList(const FitEvidence& evidence) {
    std::string list;
    int count = 0;
    for (const PointEvidence& point : evidence.points) {
        if (!point.suspectedOutlier) continue;
        list += (list.empty() ? "" : ", ") + std::to_string(point.line) +
                " (t = " + SignificantText(*point.studentized, 4) + ")";
        ++count;
    }
    if (count == 0) return "none";
    return (count == 1 ? "line " : "lines ") + list;
}

// Room for a point row of everyday numbers: the columns' widths and the outlier mark, with
// each number at its longest general or scientific form; and for any row, the plain form of the
// largest standardized residual (4933 integer digits) included.
constexpr std::size_t kPointRowRoom = 256;
constexpr std::size_t kLongestPointRow = 8192;

// Builds a row in a buffer, each number first written into a scratch buffer of the same size:
// thousands of rows cost no string a number. Every write fails (null) once the row would
// overflow.
class RowWriter {
  public:
    RowWriter(char* first, char* last, char* scratch)
        : out_(first), last_(last), scratch_(scratch), scratchLast_(scratch + (last - first)) {}
    char* End() const { return out_; }

    // A right-aligned field: at least one blank before it, more up to width.
    template <typename Write>
    void Right(std::size_t width, Write write) {
        if (out_ == nullptr) return;
        char* const end = write(scratch_, scratchLast_);
        if (end == nullptr) {
            out_ = nullptr;
            return;
        }
        const auto length = static_cast<std::size_t>(end - scratch_);
        Put(' ', length < width ? width - length : 1);
        Copy(scratch_, length);
    }
    // A left-aligned field: at least one blank after it.
    void Left(std::string_view text, std::size_t width) {
        Copy(text.data(), text.size());
        Put(' ', text.size() < width ? width - text.size() : 1);
    }
    void Text(std::string_view text) { Copy(text.data(), text.size()); }

  private:
    void Put(char c, std::size_t count) {
        if (out_ == nullptr || static_cast<std::size_t>(last_ - out_) < count) {
            out_ = nullptr;
            return;
        }
        std::memset(out_, c, count);
        out_ += count;
    }
    void Copy(const char* text, std::size_t count) {
        if (out_ == nullptr || static_cast<std::size_t>(last_ - out_) < count) {
            out_ = nullptr;
            return;
        }
        std::memcpy(out_, text, count);
        out_ += count;
    }
    char* out_;
    char* last_;
    char* scratch_;
    char* scratchLast_;
};

// The point's row of the table in [first, last), with scratch room of the same size; null when
// it does not fit.
char* WritePointRow(const PointEvidence& point, char* first, char* last, char* scratch) {
    RowWriter row(first, last, scratch);
    char number[16];
    const auto lineEnd = std::to_chars(number, number + sizeof number, point.line).ptr;
    row.Left(std::string_view(number, static_cast<std::size_t>(lineEnd - number)), 7);
    auto significant = [](long double value) {
        return [value](char* f, char* l) { return WriteSignificantText(f, l, value, 10); };
    };
    auto dash = [](char* f, char* l) { return f < l ? (*f = '-', f + 1) : nullptr; };
    row.Right(16, significant(point.x));
    row.Right(16, significant(point.y));
    row.Right(18, significant(point.calculated));
    row.Right(16, significant(point.difference));
    if (point.standardized)
        row.Right(
            14, [&](char* f, char* l) { return WriteDecimalsText(f, l, *point.standardized, 3); });
    else
        row.Right(14, dash);
    if (point.curveUncertainty)
        row.Right(15, [&](char* f, char* l) {
            return WriteScientificText(f, l, *point.curveUncertainty, 6);
        });
    else
        row.Right(15, dash);
    if (point.suspectedOutlier) row.Text("  outlier?");
    return row.End();
}

void WriteEvidence(const FitEvidence& evidence, LineSink& sink) {
    const FitStatistics& st = evidence.statistics;
    sink.Add("Fit evidence: order " + std::to_string(evidence.order) +
             ", n = " + std::to_string(st.n) + " points, p = " + std::to_string(st.p) +
             " parameters, nu = " + std::to_string(st.nu) + " degrees of freedom");
    if (evidence.offset) sink.Add("Rawdata as fitted: 32768 subtracted (offset)");
    sink.Add("");
    if (!evidence.unavailable.empty()) {
        sink.Add("Not computed: " + evidence.unavailable + ".");
        return;
    }
    if (evidence.singular) {
        sink.AddWrapped(SingularSentence(), 78);
        return;
    }

    sink.Add(Pad("Coefficient", 13) + Pad("Report (normal equations)", 29) +
             Pad("Exact (rounded to 80 bits)", 29) + Pad("Digits", 8, true) + "  u (standard)");
    for (const CoefficientEvidence& c : evidence.coefficients)
        sink.Add(Pad("A[" + std::to_string(c.power) + "]", 13) + Pad(Exponent21(c.report), 29) +
                 Pad(Exponent21(c.exact), 29) + Pad(std::to_string(c.trustDigits), 8, true) + "  " +
                 Optional(c.uncertainty, Uncertainty, "not defined"));
    sink.Add("Digits: significant digits on which the report's coefficient agrees with the");
    sink.Add("exact least-squares value (19 at most).");
    ConditionLines(st, sink);
    sink.Add("");

    sink.Add("Residual sum of squares RSS: " + Short(st.rss));
    if (st.s) {
        sink.Add("Residual standard deviation s = sqrt(RSS / nu): " + Short(*st.s));
    } else {
        sink.Add("Residual standard deviation s: not defined (nu = 0: the curve passes");
        sink.Add("through every point, so no uncertainty can be given)");
    }
    if (st.s && !st.uncertaintyWithheld.empty())
        sink.AddWrapped("No uncertainties: " + st.uncertaintyWithheld + ".", 78);
    sink.Add("R^2: " + Optional(st.rSquared, Short, "not defined (all references equal)") +
             "   adjusted R^2: " + Optional(st.adjustedRSquared, Short, "not defined"));
    sink.Add("(R^2 = 1 - RSS / TSS, TSS = sum of (reference - mean reference)^2;");
    sink.Add(" adjusted R^2 = 1 - (RSS / nu) / (TSS / (n - 1)))");
    if (st.maxAbsDifferencePoint >= 0) {
        const PointEvidence& worst =
            evidence.points[static_cast<std::size_t>(st.maxAbsDifferencePoint)];
        sink.Add("Largest |difference|: " + Short(st.maxAbsDifference) + " at line " +
                 std::to_string(worst.line) + " (x = " + Short(worst.x) + ")");
    }

    if (!st.correlation.empty()) {
        sink.Add("");
        sink.Add("Correlation of the coefficients");
        std::string header = Pad("", 8);
        for (std::size_t k = 0; k < st.correlation.size(); ++k)
            header += Pad("A[" + std::to_string(k) + "]", 10, true);
        sink.Add(header);
        for (std::size_t j = 0; j < st.correlation.size(); ++j) {
            std::string row = Pad("A[" + std::to_string(j) + "]", 8);
            for (long double value : st.correlation[j])
                row += Pad(DecimalsText(value, 6), 10, true);
            sink.Add(row);
        }
    }

    sink.Add("");
    sink.Add("Points by editor line, counted from 1 (difference = calculated - reference,");
    sink.Add("from the exact coefficients; standardized = difference / (s sqrt(1 - h));");
    sink.Add("u(curve) at x)");
    sink.Add(Pad("Line", 7) + Pad("x", 16, true) + Pad("Reference", 16, true) +
             Pad("Calculated", 18, true) + Pad("Difference", 16, true) +
             Pad("Standardized", 14, true) + Pad("u(curve)", 15, true));
    std::string longRow, longScratch;
    for (const PointEvidence& point : evidence.points) {
        char line[kPointRowRoom], scratch[kPointRowRoom];
        char* end = WritePointRow(point, line, line + sizeof line, scratch);
        if (end != nullptr) {
            sink.Add(std::string_view(line, static_cast<std::size_t>(end - line)));
            continue;
        }
        // A number too long for the small buffer (the plain form of a huge value): the same
        // row in one large enough for any.
        longRow.resize(kLongestPointRow);
        longScratch.resize(kLongestPointRow);
        end = WritePointRow(point, longRow.data(), longRow.data() + longRow.size(),
                            longScratch.data());
        sink.Add(std::string_view(longRow.data(), static_cast<std::size_t>(end - longRow.data())));
    }
    sink.AddWrapped("Suspected outliers (" + st.outlierRule + "): " + OutlierList(evidence), 78);
}

}  // namespace

std::vector<std::string> EvidenceLines(const FitEvidence& evidence) {
    std::vector<std::string> lines;
    LineSink sink(lines);
    WriteEvidence(evidence, sink);
    return lines;
}

void WriteEvidenceText(const FitEvidence& evidence, const char* lineEnd, const TextWriter& write) {
    TextBlocks blocks(write);
    LineSink sink(blocks, lineEnd);
    WriteEvidence(evidence, sink);
    blocks.Flush();
}

std::vector<std::string> OrderComparisonLines(const OrderComparison& orders) {
    std::vector<std::string> lines;
    lines.push_back("Order comparison: F-test of each order's highest term against the order");
    lines.push_back("below (order 1 against the mean), F with 1 and nu degrees of freedom");
    lines.push_back(Pad("Order", 7) + Pad("nu", 6, true) + Pad("s", 18, true) +
                    Pad("adjusted R^2", 18, true) + Pad("max |difference|", 18, true) +
                    Pad("F", 18, true) + Pad("p", 14, true));
    for (const OrderRow& row : orders.rows) {
        std::string f = row.fStatistic ? Short(*row.fStatistic) : row.pValue ? "no residual" : "-";
        lines.push_back(
            Pad(std::to_string(row.order), 7) + Pad(std::to_string(row.nu), 6, true) +
            Pad(Short(row.s), 18, true) + Pad(Optional(row.adjustedRSquared, Short), 18, true) +
            Pad(Short(row.maxAbsDifference), 18, true) + Pad(f, 18, true) +
            Pad(Optional(row.pValue, [](long double v) { return SignificantText(v, 4); }), 14,
                true));
    }
    if (orders.rows.empty())
        lines.push_back("No order leaves a degree of freedom (nu >= 1): nothing to compare.");
    else if (orders.recommended == 0)
        for (std::string& line :
             WrappedWords("No order recommended: " + orders.noRecommendation + ".", 78))
            lines.push_back(std::move(line));
    else if (orders.recommended == orders.rows.back().order && orders.rows.size() > 1)
        lines.push_back("Recommended order: " + std::to_string(orders.recommended) +
                        " (every term up to it is significant at the 5 % level" +
                        (orders.rows.back().s == 0 ? "; it leaves no residual)" : ")"));
    else
        lines.push_back("Recommended order: " + std::to_string(orders.recommended) +
                        " (the lowest order whose next term is not significant at the 5 % level)");
    return lines;
}

std::string EvaluationLine(long double reading, const EvaluationResult& result) {
    std::string line = "Reading " + Short(reading) + ": ";
    if (!result.prediction) return line + "refused: " + result.refusal;
    const Prediction& p = *result.prediction;
    return line + ValueWithUncertaintyText(p.value, p.expanded) + " (U, " +
           CoverageText(p.k, p.nu) + "; u(curve) = " + SignificantText(p.curveUncertainty, 2) +
           ", u(prediction) = " + SignificantText(p.predictionUncertainty, 2) + ")" +
           (p.extrapolated ? ", extrapolated" : "");
}

std::vector<std::string> EvidenceAndOrderLines(const FitEvidence& evidence) {
    std::vector<std::string> lines = EvidenceLines(evidence);
    if (!evidence.unavailable.empty()) return lines;
    lines.push_back("");
    for (std::string& line : OrderComparisonLines(evidence.orders))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::vector<std::string>> CoefficientRows(const FitEvidence& evidence) {
    std::vector<std::vector<std::string>> rows;
    for (const CoefficientEvidence& c : evidence.coefficients) {
        rows.push_back({"A[" + std::to_string(c.power) + "]", SignificantText(c.report, 10),
                        SignificantText(c.exact, 19), OptionalText(c.uncertainty, 6),
                        std::to_string(c.trustDigits)});
    }
    return rows;
}

std::vector<std::string> StatisticsLines(const FitEvidence& evidence) {
    const FitStatistics& st = evidence.statistics;
    std::vector<std::string> lines = {
        "n = " + std::to_string(st.n) + ", p = " + std::to_string(st.p) +
            ", \u03bd = " + std::to_string(st.nu),
        "s = " + OptionalText(st.s, 8) + "  (residual standard deviation, \u221a(RSS / \u03bd))",
        "R\u00b2 = " + OptionalText(st.rSquared, 12),
        "adjusted R\u00b2 = " + OptionalText(st.adjustedRSquared, 12),
        "condition number of X'X (raw powers) = " + SignificantText(st.conditionNumber, 4),
        "condition number of T'T (centred, scaled) = " +
            SignificantText(st.centredConditionNumber, 4),
        "largest |difference| = " + SignificantText(st.maxAbsDifference, 8),
    };
    if (!st.uncertaintyWithheld.empty())
        lines.push_back("no uncertainties: " + st.uncertaintyWithheld);
    return lines;
}

std::vector<std::vector<std::string>> OrderRows(const FitEvidence& evidence) {
    std::vector<std::vector<std::string>> rows;
    for (const OrderRow& r : evidence.orders.rows) {
        rows.push_back({std::to_string(r.order), std::to_string(r.nu), SignificantText(r.s, 8),
                        OptionalText(r.adjustedRSquared, 10),
                        SignificantText(r.maxAbsDifference, 8), OptionalText(r.fStatistic, 6, "-"),
                        OptionalText(r.pValue, 4, "-")});
    }
    return rows;
}

std::string DigitsWarning(const FitEvidence& evidence) {
    int fewest = kReportCoefficientDigits;
    for (const CoefficientEvidence& c : evidence.coefficients)
        fewest = std::min(fewest, c.trustDigits);
    if (fewest >= kReportCoefficientDigits) return {};
    return "Warning: the report prints " + std::to_string(kReportCoefficientDigits) +
           " digits of each coefficient, but only " + std::to_string(fewest) +
           " are trustworthy; use the exact values.";
}

std::string ConditionNote() {
    return std::string("Condition number of X'X in raw powers: ") + kRawConditionMeaning +
           ". Of T'T, the same design in t = (x - centre) / scale over the calibrated range: " +
           kCentredConditionMeaning + ".";
}

}  // namespace vemtra
