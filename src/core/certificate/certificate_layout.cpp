// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_layout.h"

#include <algorithm>

#include "core/certificate/certificate_json.h"
#include "core/certificate/certificate_text.h"
#include "core/number_format.h"
#include "core/value_uncertainty.h"

namespace vemtra {
namespace {

using Kind = CertificateLineKind;

// Characters of UTF-8 text: every byte that does not continue a character.
int Width(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have 10 as their top two bits, so only a character's first byte
        // counts: "é" (C3 A9) has width 1, not 2.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Pads by Width, not by bytes, so that cells with non-ASCII units line up. Text wider than width
// comes back whole, not cut.
std::string Padded(const std::string& text, int width, bool right) {
    const int pad = std::max(0, width - Width(text));
    return right ? std::string(pad, ' ') + text : text + std::string(pad, ' ');
}

// Collects the certificate's lines in print order: words wrapped at columns_, tables as wide as
// their cells. Take moves the result out, so it is the last call on an object.
class Lines {
  public:
    static constexpr int kLabel = 26;  // the width of a field's label
    explicit Lines(int columns) : columns_(columns) {}

    void Title(std::string text) { lines_.push_back({Kind::Title, std::move(text)}); }
    void Heading(std::string text) {
        Blank();
        lines_.push_back({Kind::Heading, std::move(text)});
    }
    void Text(const std::string& text, int indent = 0) {
        bool first = true;
        for (std::string& line : WrapWords(text, columns_ - indent)) {
            lines_.push_back({Kind::Text, std::string(first ? 0 : indent, ' ') + line});
            first = false;
        }
    }
    // "Label: value", the value's continuation lines under the value.
    void Field(const std::string& label, const std::string& value) {
        // An empty label continues the field above (an address's further lines).
        const std::string start = Padded(label.empty() ? "" : label + ":", kLabel, false);
        // At the 40-column floor set by CertificateLines, 14 characters are left for the value.
        // That is above WrapWords' own floor of 10, so label and value together stay within
        // columns_.
        const std::vector<std::string> wrapped = WrapWords(value, columns_ - kLabel);
        // WrapWords gives at least one line even for an empty value, so the label is still
        // printed.
        for (std::size_t i = 0; i < wrapped.size(); ++i)
            lines_.push_back(
                {Kind::Text, (i == 0 ? start : std::string(kLabel, ' ')) + wrapped[i]});
    }
    // A table: rows of cells, the first headerRows of them the header; right: per column.
    void Table(const std::vector<std::vector<std::string>>& rows, int headerRows,
               const std::vector<bool>& right) {
        // The widths of all rows must be known before the first row is set. Rows may differ in
        // length; a column is as wide as its widest cell, header included.
        std::vector<int> widths;
        for (const auto& row : rows) {
            widths.resize(std::max(widths.size(), row.size()), 0);
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], Width(row[c]));
        }
        // Numbered from 1, so a table's rows differ from lines outside tables, which keep -1, and
        // PlaceOnPages can tell one table from the next.
        ++tables_;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                line += (c ? "  " : "") + Padded(rows[r][c], widths[c], right[c]);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines_.push_back({Kind::Table, line, tables_, static_cast<int>(r) < headerRows});
        }
    }
    void Chart() { lines_.push_back({Kind::Chart, "residual chart"}); }
    // Adds nothing at the very start or after another blank, so callers can ask for a gap without
    // knowing what came before. PlaceOnPages counts on blanks not coming in pairs.
    void Blank() {
        if (!lines_.empty() && lines_.back().kind != Kind::Blank)
            lines_.push_back({Kind::Blank, ""});
    }
    void End(std::string text) { lines_.push_back({Kind::End, std::move(text)}); }
    std::vector<CertificateLine> Take() { return std::move(lines_); }

  private:
    int columns_;
    int tables_ = 0;
    std::vector<CertificateLine> lines_;
};

std::string Or(const std::optional<std::string>& text) {
    return text ? *text : "not stated";
}

// One row per calibration point. The optional columns are pushed under the same two flags in the
// header and in each row; a new column must go into both at the same place, or its cells land
// under the wrong heading.
void PointsTable(Lines& out, const Certificate& c) {
    const CertificateResults& r = c.results;
    const bool asFound = !c.data.previousCoefficients.empty();
    // When not empty, conformity runs parallel to r.points and is read by the same index, so it
    // needs one entry per point.
    const bool conformity = !c.conformity.empty();
    const std::string ru = c.data.rawUnit ? " [" + *c.data.rawUnit + "]" : "";
    const std::string yu = c.data.referenceUnit ? " [" + *c.data.referenceUnit + "]" : "";
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header{"Line",       "Raw reading" + ru, "Reference" + yu,
                                    "Calculated", "Difference",       "U"};
    if (asFound) {
        header.push_back("As found");
        header.push_back("Diff. as found");
    }
    if (conformity) header.push_back("Conformity");
    rows.push_back(header);
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        const PointTexts t = PointTextsOf(r.points[i]);
        std::vector<std::string> row{std::to_string(r.points[i].line),
                                     t.raw,
                                     t.reference,
                                     t.calculated,
                                     t.difference,
                                     t.expanded};
        if (asFound) {
            row.push_back(t.asFound);
            row.push_back(t.asFoundDifference);
        }
        if (conformity) row.push_back(ConformityName(c.conformity[i]));
        rows.push_back(std::move(row));
    }
    // Conformity is pushed last, so right.back() is its column; a column added after it would take
    // the left alignment instead.
    std::vector<bool> right(header.size(), true);
    if (conformity) right.back() = false;
    out.Table(rows, 1, right);
}

// Tells from the results which fit made the coefficients. The order of the tests matters:
// ResultsFromKnownFit sets chiSquared whatever the method, so the distance regression must be
// recognised by its text first. That text comes from KnownMethodText; change the two together.
std::string CoefficientsKind(const CertificateResults& r) {
    if (r.method.starts_with("generalized distance regression"))
        return "the distance regression's coefficients (its last iterate) in the 80-bit format, "
               "the standard uncertainties from the known uncertainties of the points";
    if (r.chiSquared)
        return "the exact weighted least-squares coefficients correctly rounded to the 80-bit "
               "format, the standard uncertainties from the known uncertainties of the points";
    return "the exact least-squares coefficients correctly rounded to the 80-bit format";
}

void CoefficientSection(Lines& out, const Certificate& c) {
    const CertificateResults& r = c.results;
    // With the offset the coefficients belong to x = raw - 32768, so a reader must subtract before
    // evaluating the polynomial: raw 33000 means x = 232.
    out.Text("The calibration polynomial y = a0 + a1 x + ... (x the raw reading" +
             std::string(r.offset ? " minus 32768" : "") + "): " + CoefficientsKind(r) +
             ", with their standard uncertainties, at full digits.");
    std::vector<std::vector<std::string>> rows{{"Coefficient", "Value", "Standard uncertainty"}};
    for (const CertificateCoefficient& k : r.coefficients)
        rows.push_back({"a" + std::to_string(k.power), Exponent21(k.value),
                        k.standardUncertainty ? Exponent21(*k.standardUncertainty) : "-"});
    out.Table(rows, 1, {false, true, true});
    if (r.correlation.size() > 1) {
        out.Blank();
        out.Text("Correlation coefficients of the coefficients:");
        std::vector<std::vector<std::string>> pairs{{"Pair", "Correlation"}};
        // The matrix is symmetric with 1 on its diagonal, so the pairs above the diagonal suffice:
        // three coefficients give (a0, a1), (a0, a2) and (a1, a2).
        for (std::size_t i = 0; i < r.correlation.size(); ++i)
            for (std::size_t j = i + 1; j < r.correlation.size(); ++j)
                pairs.push_back({"r(a" + std::to_string(i) + ", a" + std::to_string(j) + ")",
                                 Exponent21(r.correlation[i][j])});
        out.Table(pairs, 1, {false, true});
    }
}

void StatisticsSection(Lines& out, const Certificate& c) {
    const CertificateResults& r = c.results;
    const std::string yu = UnitSuffix(c.data.referenceUnit);
    out.Field("Points",
              std::to_string(r.n) + " (degrees of freedom nu = " + std::to_string(r.nu) + ")");
    // A weighted fit measures no scatter of its own: chi^2 takes the place of s and R^2.
    if (!r.chiSquared)
        out.Field("Residual std. deviation",
                  r.s ? "s = " + SignificantText(*r.s, 6) + yu : std::string("-"));
    // Its unit is the square of the reference's, so the suffix yu would be wrong here.
    out.Field("Residual sum of squares", SignificantText(r.rss, 6));
    if (!r.chiSquared)
        out.Field("R squared", r.rSquared ? SignificantText(*r.rSquared, 10) : std::string("-"));
    else
        out.Field("Chi-squared", "chi^2 = " + SignificantText(*r.chiSquared, 6) +
                                     (r.pValue ? ", p = " + SignificantText(*r.pValue, 4)
                                               : std::string(" (nu = 0: not tested)")));
    out.Field("Largest |difference|", SignificantText(r.maxAbsDifference, 6) + yu);
    out.Field("Calibrated raw range", RoundTripText(r.rawMin) + " to " + RoundTripText(r.rawMax) +
                                          UnitSuffix(c.data.rawUnit));
}

}  // namespace

// Greedy wrapping: each word joins the current line while it fits. Only spaces part words, so a
// tab or line break stays inside its word, and runs of spaces between words shrink to one.
std::vector<std::string> WrapWords(const std::string& text, int columns) {
    // The floor also keeps the cutting loop below moving: with 0 columns it would cut nothing off
    // and run forever.
    columns = std::max(columns, 10);
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        std::string word = text.substr(at, space == std::string::npos ? space : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        while (Width(word) > columns) {  // cut, at a character's start
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            // cut counts bytes, n characters. A word of 64 characters at 40 columns gives a line
            // of 40; the remaining 24 go on as an ordinary word that others may join.
            std::size_t cut = 0;
            for (int n = 0; n < columns; ++n) {
                ++cut;
                while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                    ++cut;
            }
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        // The 1 is the space between. At 10 columns "alpha" and "beta" share a line (5 + 1 + 4 =
        // 10), "alpha" and "gamma" (11) do not.
        if (!line.empty() && Width(line) + 1 + Width(word) > columns)
            lines.push_back(std::exchange(line, {}));
        line += (line.empty() ? "" : " ") + word;
    }
    // Empty text still gives one empty line; Field depends on it.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// Builds the certificate from top to bottom in one pass. Optional fields read with * and no test,
// such as the customer's name, the serial number, the temperature and the signatory, must be set
// before the call, as must amendmentReason whenever amends is. jsonSha256 has to come from the
// finished twin.
std::vector<CertificateLine> CertificateLines(const Certificate& c, int columns,
                                              const std::string& jsonSha256) {
    columns = std::max(columns, 40);
    const CertificateData& d = c.data;
    Lines out(columns);
    out.Title("Calibration Certificate");
    out.Text(c.lab.name);
    for (const std::string& line : c.lab.address) out.Text(line);
    if (!c.lab.accreditationMark.empty())
        out.Text("Accredited: " + c.lab.accreditationMark +
                 (c.lab.accreditationNumber.empty() ? "" : " " + c.lab.accreditationNumber));
    out.Blank();
    out.Field("Certificate number", c.number);
    out.Field("Date of issue", c.issueDate);
    if (d.amends)
        out.Field("Amendment", "This certificate amends and replaces certificate " + *d.amends +
                                   ", which is no longer valid. Reason: " + *d.amendmentReason);

    out.Heading("1  Item and customer");
    out.Field("Customer", *d.customerName);
    for (const std::string& line : d.customerAddress) out.Field("", line);
    out.Field("Item", *d.itemDescription);
    if (d.itemSensor) out.Field("Sensor", *d.itemSensor);
    // A missing value is treated in two ways: manufacturer, type and date of receipt say "not
    // stated", while sensor, humidity and the standard's due date drop their line.
    out.Field("Manufacturer", Or(d.manufacturer));
    out.Field("Type", Or(d.type));
    out.Field("Serial number", *d.serialNumber);
    out.Field("Date of receipt", Or(d.receiptDate));
    out.Field("Date of calibration", *d.calibrationDate);

    out.Heading("2  Method and conditions");
    out.Field("Method", c.lab.method);
    out.Field("Fit", c.results.method + ", polynomial of order " + std::to_string(c.results.order) +
                         (c.results.offset ? ", raw readings minus 32768" : ""));
    for (const std::string& given : c.results.uncertaintiesGiven)
        out.Field("Known uncertainty", given);
    out.Field("Ambient temperature", ConditionText(*d.temperature));
    if (d.humidity) out.Field("Relative humidity", ConditionText(*d.humidity));

    out.Heading("3  Traceability");
    out.Text(c.lab.traceability);
    out.Field("Reference standard", *d.standardName);
    out.Field("Its certificate", *d.standardCertificate);
    out.Field("Its uncertainty", StandardUncertaintyText(c));
    if (d.standardDue) out.Field("Calibration due", *d.standardDue);

    out.Heading("4  Results");
    // The as-found wording hangs on the same test of previousCoefficients as the extra columns of
    // PointsTable; change both together.
    out.Text(
        "The calibration points with the reference value, the value the polynomial "
        "calculates from the raw reading, their difference (calculated - reference) and the "
        "expanded uncertainty U of a reading calibrated there" +
        std::string(d.previousCoefficients.empty()
                        ? "."
                        : "; as found: the instrument's previous polynomial, before "
                          "adjustment.") +
        (c.conformity.empty() ? "" : " " + DecisionText(c)));
    out.Blank();
    PointsTable(out, c);
    out.Blank();
    CoefficientSection(out, c);
    out.Blank();
    out.Field("Order", c.results.orderReason);
    out.Blank();
    StatisticsSection(out, c);
    out.Blank();
    out.Text("Residuals (calculated - reference) against the raw reading:");
    // Must follow its caption directly: PlaceOnPages ties a Text line to the chart only when they
    // are neighbours, so a blank between them could leave the caption on the page before.
    out.Chart();

    out.Heading("5  Uncertainty of measurement");
    out.Text(UncertaintyStatement(c));
    out.Text(c.results.consistencyText);
    if (d.consistencyOverride)
        out.Text("The signatory overrides the failed consistency check: " + *d.consistencyOverride);

    if (!c.conformity.empty()) {
        out.Heading("6  Statement of conformity");
        int pass = 0, fail = 0;
        for (const Conformity k : c.conformity) {
            // Each comparison adds 0 or 1. Whatever is neither Pass nor Fail is counted as
            // undecided: 10 points with 7 pass and 1 fail leave 2.
            pass += k == Conformity::Pass;
            fail += k == Conformity::Fail;
        }
        out.Text(DecisionText(c));
        out.Text("Of " + std::to_string(c.conformity.size()) + " points, " + std::to_string(pass) +
                 " pass, " + std::to_string(fail) + " fail and " +
                 std::to_string(static_cast<int>(c.conformity.size()) - pass - fail) +
                 " are undecided.");
    }

    // Without a conformity section this one takes its number, so the numbering has no gap.
    out.Heading(std::string(c.conformity.empty() ? "6" : "7") + "  Data integrity");
    out.Text("SHA-256 of the input file " + c.inputName + ":");
    out.Text("  " + c.inputSha256);
    if (c.calculatedSha256) {
        out.Text("SHA-256 of the text calculated (it differs from the file):");
        out.Text("  " + *c.calculatedSha256);
    }
    if (!c.uncertaintiesSha256.empty()) {
        out.Text("SHA-256 of the file of the points' uncertainties " + c.uncertaintiesName + ":");
        out.Text("  " + c.uncertaintiesSha256);
    }
    out.Text("SHA-256 of the machine-readable twin (" + std::string(kCertificateSchema) + "):");
    out.Text("  " + jsonSha256);
    out.Text("Made by " + c.software + ".");

    if (!d.remarks.empty()) {
        out.Heading("Remarks");
        for (const std::string& remark : d.remarks) out.Text(remark);
    }

    out.Heading("Authorisation");
    out.Text(
        "This certificate may not be reproduced other than in full without the written "
        "approval of the issuing laboratory.");
    out.Blank();
    out.Field("Authorised by", *d.signatoryName);
    out.Field("Function", *d.signatoryFunction);
    out.Blank();
    out.Blank();
    out.Field("Signature", "________________________________");
    out.Blank();
    out.End("End of certificate " + c.number);
    return out.Take();
}

// Goes through the lines once, filling the current page by height and opening a new one when a
// line, with what must stay beside it, does not fit. Lines already placed are not moved again,
// which is why a heading has to look ahead.
std::vector<std::vector<CertificateLine>> PlaceOnPages(const std::vector<CertificateLine>& lines,
                                                       int linesPerPage) {
    // The floor leaves room for the chart with its neighbours: a heading, two lines and the chart
    // take 1 + 1 + 1 + 24 = 27 heights.
    linesPerPage = std::max(linesPerPage, 30);
    std::vector<std::vector<CertificateLine>> pages(1);
    int used = 0;
    std::vector<CertificateLine> header;  // the header rows of the table being placed
    int headerTable = -1;
    auto newPage = [&] {
        pages.emplace_back();
        used = 0;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CertificateLine& line = lines[i];
        if (line.kind == Kind::Table && line.header) {
            if (line.table != headerTable) header.clear();
            headerTable = line.table;
            header.push_back(line);
        }
        // A heading goes with the next three heights of what follows it.
        int need = line.height();
        // At 60 heights a page, a heading followed by three single lines still fits with 56 used
        // (60), but opens the next page with 57 used (61).
        if (line.kind == Kind::Heading)
            for (std::size_t j = i + 1; j < lines.size() && j <= i + 3; ++j)
                need += lines[j].height();
        // A chart's caption goes with its chart.
        if (line.kind == Kind::Text && i + 1 < lines.size() && lines[i + 1].kind == Kind::Chart)
            need += lines[i + 1].height();
        // used > 0 keeps a group taller than a page from leaving an empty page behind it.
        if (used + need > linesPerPage && used > 0) {
            newPage();
            if (line.kind == Kind::Blank) continue;  // no page starts blank
            // Header rows are left out because they are in header already and would appear twice.
            // The comparison with headerTable keeps a table without header rows from getting those
            // of an earlier table.
            if (line.kind == Kind::Table && !line.header && line.table == headerTable) {
                for (const CertificateLine& row : header) pages.back().push_back(row);
                used += static_cast<int>(header.size());
            }
        }
        pages.back().push_back(line);
        used += line.height();
    }
    return pages;
}

// pages is known only after PlaceOnPages has run. PlaceOnPages sets no height aside for this line,
// so its linesPerPage must already allow for it.
std::string PageHeader(const Certificate& certificate, int page, int pages) {
    return "Calibration certificate " + certificate.number + " - page " + std::to_string(page) +
           " of " + std::to_string(pages);
}

}  // namespace vemtra
