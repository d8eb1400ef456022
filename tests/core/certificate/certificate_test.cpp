// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate put together from an input, the examples' profile and data: its numbers
// against a case worked by hand, its refusals, its JSON twin against the documented fields,
// its lines on pages, and the SHA-256 against published test vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/certificate/certificate_input.h"
#include "core/certificate/certificate_json.h"
#include "core/certificate/certificate_layout.h"
#include "core/certificate/certificate_text.h"
#include "core/certificate/sha256.h"
#include "support/file_bytes.h"

namespace vemtra {
namespace {

using testing::ReadBytes;

TEST(Sha256, PublishedTestVectors) {
    // FIPS 180-2, appendix B.
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes fit into one block of 64, but the padding needs at least 9 more, so it runs
    // over into a second block.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15625 blocks of 64, so the padding forms a block of its own.
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Relies on the example being complete, which the test LabProfile.TheExampleIsComplete checks by
// itself.
LabProfile ExampleProfile() {
    return *ParseLabProfile(ReadBytes(VEMTRA_EXAMPLES "/lab-profile.json")).profile;
}
CertificateData ExampleData() {
    return *ParseCertificateData(ReadBytes(VEMTRA_EXAMPLES "/certificate-data.json")).data;
}

// Points (0, 1), (1, 3), (2, 7), (3, 13) at order 1: y = 4x exactly, residuals 1, -1, -1, 1,
// s^2 = 2 with nu = 2, (X'X)^-1 = [[14, -6], [-6, 4]] / 20.
constexpr const char* kLine =
    "; Probe to calibrate   : Line probe\r\n"
    "; Sensor to calibrate  : \r\n"
    "; Date of calibration  : 15.12.2026 08:00:00\r\n"
    ";  \r\n"
    ";  Rawdata    Reference\r\n"
    "0 1\r\n1 3\r\n2 7\r\n3 13\r\n";

// Keeps the input, the profile and the outcome of one case together, so that a test can look at
// the refusals as well as at the certificate.
struct Made {
    CertificateInput input;
    LabProfile lab = ExampleProfile();
    AssembledCertificate assembled;
};

// Takes an input the whole way: reads and fits it at the given order, joins it with the example
// profile and the data, and assembles the certificate. The name counts too, since its ending tells
// a .CID file from an .IN file.
Made Make(std::string bytes, const CertificateData& data, int order = 1,
          const std::string& name = "line.CID") {
    Made made;
    made.input = CertificateInputOf(std::move(bytes), name, order, false);
    made.assembled = AssembleCertificate(SourceOf(made.input, made.lab, data, name));
    // The assembled certificate gets its number and issue date from here, as fixed values, so the
    // expected texts depend neither on a counter nor on today's date. A refused certificate has
    // nothing to set them on.
    if (made.assembled.certificate) {
        made.assembled.certificate->number = "EX-2026-00001";
        made.assembled.certificate->issueDate = "2026-12-16";
    }
    return made;
}

TEST(Certificate, NumbersOfACaseWorkedByHand) {
    const Made made = Make(kLine, ExampleData());
    ASSERT_TRUE(made.assembled.certificate) << made.assembled.refusals.front();
    const Certificate& c = *made.assembled.certificate;
    // The comment line's date wins over the data file's; its probe too.
    EXPECT_EQ(c.data.calibrationDate, "2026-12-15");
    EXPECT_EQ(c.data.itemDescription, "Line probe");
    // The hash covers the bytes as given, with comment lines and line ends.
    EXPECT_EQ(c.inputSha256, Sha256Hex(kLine));
    // Left empty because the text calculated is the file itself; the .IN case below has both
    // hashes.
    EXPECT_FALSE(c.calculatedSha256);
    const CertificateResults& r = c.results;
    ASSERT_EQ(r.coefficients.size(), 2u);
    EXPECT_EQ(r.coefficients[0].value, 0.0L);
    EXPECT_EQ(r.coefficients[1].value, 4.0L);
    // u(a0) = sqrt(s^2 x 14 / 20) = sqrt(2 x 0.7) = sqrt(1.4).
    EXPECT_NEAR(static_cast<double>(*r.coefficients[0].standardUncertainty), std::sqrt(1.4), 1e-15);
    // Covariance over the root of the product of the variances. The common factors s^2 and 1/20
    // cancel, which leaves -6 / sqrt(56), about -0.802.
    EXPECT_NEAR(static_cast<double>(r.correlation[0][1]), -6 / std::sqrt(14.0 * 4.0), 1e-15);
    // u^2 at x: s^2 (1 + v'(X'X)^-1 v) + (0.02 / 2)^2.
    const double hat[] = {14.0 / 20, 6.0 / 20, 6.0 / 20, 14.0 / 20};  // v'(X'X)^-1 v at 0..3
    ASSERT_EQ(r.points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The 1 stands for the scatter of a single new reading and the second term for the fitted
        // line: 2 x 1.7 = 3.4 at the ends, 2 x 1.3 = 2.6 at the two middle points.
        const double fit2 = 2 * (1 + hat[i]);
        // Half the expanded uncertainty 0.02, since k is 2, is 0.01; squared it adds 0.0001, so
        // point 0 has u^2 = 3.4001.
        const double u2 = fit2 + 0.01 * 0.01;
        EXPECT_NEAR(static_cast<double>(r.points[i].expanded), 2 * std::sqrt(u2), 1e-14) << i;
        // The Welch-Satterthwaite formula with only the fit's part having finite degrees of
        // freedom: nu u^4 / fit^4. For point 0 this is 2 x (3.4001 / 3.4)^2, just above 2, and is
        // cut down to a whole number, never rounded up.
        EXPECT_EQ(r.points[i].nuEffective, static_cast<int>(2 * (u2 / fit2) * (u2 / fit2)));
        EXPECT_EQ(r.points[i].raw, i);
    }
    // k = 2 at nu = 2: P(|T| <= 2) = 2 / sqrt(6).
    EXPECT_NEAR(static_cast<double>(r.coverageProbability), 2 / std::sqrt(6.0), 1e-15);
    // Point 0: U = 2 sqrt(3.4001) = 3.6879..., calculated 0, difference -1.
    const PointTexts texts = PointTextsOf(r.points[0]);
    EXPECT_EQ(texts.expanded, "3.7");
    EXPECT_EQ(texts.calculated, "0.0");
    EXPECT_EQ(texts.difference, "-1.0");
    EXPECT_EQ(texts.reference, "1");
}

TEST(Certificate, AnInFileIsTiedToTheFileAndToTheTextCalculated) {
    // An .IN file opens with five lines of free text, here with an empty fifth one, before the
    // data begin.
    const std::string in =
        "Probe X\r\nSensor Y\r\n2026-12-14\r\nnote\r\n\r\n0 1\r\n1 3\r\n2 7\r\n"
        "3 13\r\n";
    CertificateData data = ExampleData();
    const Made made = Make(in, data, 1, "probe.IN");
    ASSERT_TRUE(made.assembled.certificate) << made.assembled.refusals.front();
    EXPECT_EQ(made.assembled.certificate->inputSha256, Sha256Hex(in));
    // In the text calculated, the first character of each of the five opening lines is replaced by
    // a semicolon, which makes them comments; the empty line gains one. The data lines stay as
    // they are.
    EXPECT_EQ(made.assembled.certificate->calculatedSha256,
              Sha256Hex(";robe X\r\n;ensor Y\r\n;026-12-14\r\n;ote\r\n;\r\n0 1\r\n1 3\r\n"
                        "2 7\r\n3 13\r\n"));
}

TEST(Certificate, RefusalsNameWhatIsMissing) {
    struct Case {
        const char* what;
        std::string input;
        CertificateData data;
        int order;
        const char* refusal;
    };
    // Each of these data sets lacks just one field of the example, so the refusal can be traced to
    // it.
    CertificateData noStandardU = ExampleData();
    noStandardU.standardExpanded.reset();
    CertificateData noSignatory = ExampleData();
    noSignatory.signatoryName.reset();
    CertificateData noSerial = ExampleData();
    noSerial.serialNumber.reset();
    // The example's date has to go, or it would fill the gap that the ambiguous comment line
    // leaves and no refusal would follow.
    CertificateData noDate = ExampleData();
    noDate.calibrationDate.reset();
    const std::string ambiguous =
        "; Date of calibration : 05.06.2026\r\n0 1\r\n1 3\r\n2 7\r\n3 13\r\n";
    // The last cases differ in why the fit fails. With x = 1 three times, no slope can be found.
    // Two points for two coefficients leave nu = 0. The points (0, 1), (1, 3), (2, 5) lie exactly
    // on y = 2x + 1, so the residuals are zero and give no uncertainty to state.
    const Case cases[] = {
        {"standard's U", kLine, noStandardU, 1,
         "the mandatory field \"reference_standard.uncertainty\" is missing"},
        {"signatory", kLine, noSignatory, 1, "the mandatory field \"signatory.name\" is missing"},
        {"serial number", kLine, noSerial, 1,
         "the mandatory field \"item.serial_number\" is missing"},
        {"ambiguous date", ambiguous, noDate, 1,
         "note: line 1: \"05.06.2026\" was not read as a date (day and month cannot be told "
         "apart)"},
        {"input error", "0 1\r\n1 x\r\n", ExampleData(), 1,
         "no certificate from an input that did not give a report: the input has an error"},
        {"empty fit", "; nothing\r\n", ExampleData(), 1, "the input has no data points"},
        {"singular fit", "1 1\r\n1 2\r\n1 3\r\n", ExampleData(), 1,
         "no certificate: the fit is singular"},
        {"no degrees of freedom", "0 1\r\n1 3\r\n", ExampleData(), 1,
         "no certificate: the fit gives no uncertainty"},
        {"no scatter", "0 1\r\n1 3\r\n2 5\r\n", ExampleData(), 1,
         "no certificate: the fit gives no uncertainty"},
    };
    for (const Case& c : cases) {
        const Made made = Make(c.input, c.data, c.order);
        EXPECT_FALSE(made.assembled.certificate) << c.what;
        bool found = false;
        // Several refusals may come together, and the one looked for may stand anywhere among
        // them.
        for (const std::string& refusal : made.assembled.refusals)
            found = found || refusal.find(c.refusal) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": "
                           << (made.assembled.refusals.empty() ? "none"
                                                               : made.assembled.refusals.front());
    }
    // The missing fields all at once, by the data file's names.
    EXPECT_EQ(MissingFields(CertificateData{}).size(), 10u);
}

// Every path of a JSON value: members by name, array items as "[]".
void Paths(const nlohmann::ordered_json& value, const std::string& at, std::set<std::string>& out) {
    // Walks down recursively and collects into a set, so the items of a list, which share one
    // path, count once. A plain value adds nothing itself, as its path was entered by the object
    // that holds it.
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const std::string path = at.empty() ? key : at + "." + key;
            out.insert(path);
            // {value, text} number objects are documented once, as numbers.
            if (!(member.is_object() && member.size() == 2 && member.contains("text")))
                Paths(member, path, out);
        }
    } else if (value.is_array()) {
        // Number objects directly in a list are skipped like those in an object. Other items go on
        // under "[]", so a member x of an item in "a" becomes "a[].x".
        for (const auto& item : value)
            if (!(item.is_object() && item.size() == 2 && item.contains("text")))
                Paths(item, at + "[]", out);
    }
}

// The paths documented for the schema: the first backticked word of each table row between the
// section's heading and the next heading.
std::set<std::string> DocumentedPaths() {
    const std::string formats = ReadBytes(VEMTRA_DOCS "/formats.md");
    const std::size_t start = formats.find("## Certificate JSON");
    // If no heading follows, end is npos and the section runs to the end of the text.
    const std::size_t end = formats.find("\n## ", start + 1);
    std::set<std::string> paths;
    std::size_t at = start;
    // The line break in the pattern ties the match to the start of a table row. A search without a
    // match gives npos, which is never below end, so the loop stops.
    while ((at = formats.find("\n| `", at)) < end) {
        const std::size_t close = formats.find('`', at + 4);
        // The four characters skipped are the line break, the bar, the space and the opening
        // backtick; the closing one is left out as well.
        paths.insert(formats.substr(at + 4, close - at - 4));
        at = close;
    }
    return paths;
}

TEST(Certificate, JsonTwinHoldsExactlyTheDocumentedFields) {
    // Fills the optional parts, since a documented field that this certificate does not use would
    // count as not written in the second loop.
    CertificateData data = ExampleData();
    data.previousCoefficients = {0.5, 3.9};
    data.tolerance = 5;
    data.amends = "EX-2026-00000";
    data.amendmentReason = "a typing error in the serial number";
    const Made made = Make(kLine, data);
    ASSERT_TRUE(made.assembled.certificate);
    Certificate certificate = *made.assembled.certificate;
    certificate.uncertaintiesName = "line.U";  // as a weighted certificate names its file
    certificate.uncertaintiesSha256 = Sha256Hex("0.5\n0.5\n0.5\n0.5\n");
    const nlohmann::ordered_json twin = CertificateJson(certificate);
    EXPECT_EQ(twin["schema"], "vemtra-certificate/1");
    std::set<std::string> present;
    Paths(twin, "", present);
    const std::set<std::string> documented = DocumentedPaths();
    // Without this, a heading that was renamed or a changed table form would show up only as a
    // long list of undocumented paths.
    ASSERT_FALSE(documented.empty());
    // Both directions are checked: this loop finds fields written but not documented, the next one
    // documented fields that are gone from the JSON.
    for (const std::string& path : present)
        EXPECT_TRUE(documented.count(path)) << path << " is not documented";
    for (const std::string& path : documented)
        EXPECT_TRUE(present.count(path)) << path << " is documented but not written";
    // The text reads back as the same document.
    EXPECT_EQ(nlohmann::ordered_json::parse(CertificateJsonText(certificate)), twin);
    const auto& point = twin["results"]["points"][0];
    EXPECT_EQ(point["printed"]["expanded_uncertainty"], "3.7");
    // The previous polynomial 0.5 + 3.9x at x = 0.
    EXPECT_EQ(point["as_found"]["value"]["value"], 0.5);
    EXPECT_EQ(point["conformity"], "pass");  // |-1| + 3.7 <= 5
    // At x = 3 the calculated value is 12 against a reference of 13, and the uncertainty is that
    // of point 0 by symmetry, so 1 + 3.7 = 4.7 stays within 5.
    EXPECT_EQ(twin["results"]["points"][3]["conformity"], "pass");
}

TEST(CertificateLayout, PagesCarryEveryLineOnceWithTheirRules) {
    CertificateData data = ExampleData();
    data.tolerance = 1;
    std::string many = "; many points\r\n";
    // The offsets 0, 0.25 and 0.5 take turns, which keeps the residuals from vanishing; without
    // scatter there would be no certificate. The 150 rows make the points table run over several
    // pages.
    for (int i = 0; i < 150; ++i)
        many += std::to_string(i) + " " + std::to_string(2 * i + (i % 3) * 0.25) + "\r\n";
    const Made made = Make(many, data, 2);
    ASSERT_TRUE(made.assembled.certificate) << made.assembled.refusals.front();
    const std::vector<CertificateLine> lines =
        CertificateLines(*made.assembled.certificate, 90, std::string(64, 'f'));
    for (const CertificateLine& line : lines) {
        // A few multi-byte signs may be among the characters.
        if (line.kind == CertificateLineKind::Text) {
            // size() counts bytes while the limit of 90 is in characters, so the 8 extra bytes
            // leave room for signs that take more than one byte.
            EXPECT_LE(line.text.size(), 90u + 8u) << line.text;
        }
    }
    EXPECT_EQ(lines.back().kind, CertificateLineKind::End);
    EXPECT_EQ(lines.back().text, "End of certificate EX-2026-00001");
    const auto pages = PlaceOnPages(lines, 60);
    ASSERT_GE(pages.size(), 3u);
    std::size_t placed = 0, repeated = 0;
    for (const auto& page : pages) {
        // Lines differ in height, so the heights are added up and not the number of lines.
        int used = 0;
        for (const CertificateLine& line : page) used += line.height();
        EXPECT_LE(used, 60);
        // A heading at the foot of a page would be cut off from the text it announces.
        EXPECT_NE(page.back().kind, CertificateLineKind::Heading);
        EXPECT_NE(page.front().kind, CertificateLineKind::Blank);
        // A page that goes on with the points table starts with its header.
        if (page.front().kind == CertificateLineKind::Table) {
            // The header row is either the table's own first row or a copy on a page that
            // continues it.
            EXPECT_TRUE(page.front().header);
            ++repeated;
        }
        for (const CertificateLine& line : page) placed += line.kind != CertificateLineKind::Blank;
    }
    EXPECT_GE(repeated, 1u);
    // Every line once (a blank one at a page's top is dropped), plus the repeated header rows.
    std::size_t text = 0;
    for (const CertificateLine& line : lines) text += line.kind != CertificateLineKind::Blank;
    // Blank lines are left out on both sides, since some are dropped at page tops. What remains
    // may exceed the original lines only by the copied headers, so a line lost or placed twice
    // shows up here.
    EXPECT_EQ(placed, text + repeated);
    // Wherever the pages break, the chart's caption stays with its chart.
    for (int perPage = 30; perPage <= 90; ++perPage) {
        const auto placedPages = PlaceOnPages(lines, perPage);
        // Starts at the second page: a chart at the top of a page means that its caption was left
        // on the page before.
        for (std::size_t p = 1; p < placedPages.size(); ++p)
            EXPECT_NE(placedPages[p].front().kind, CertificateLineKind::Chart)
                << perPage << " lines a page: the caption ends page " << p;
    }
    EXPECT_EQ(PageHeader(*made.assembled.certificate, 2, 3),
              "Calibration certificate EX-2026-00001 - page 2 of 3");
}

TEST(CertificateLayout, WordsWrapAtTheColumns) {
    // "three fours" has 11 characters and must be broken; "three four" in the next case has
    // exactly 10 and still fits.
    EXPECT_EQ(WrapWords("one two three fours", 10),
              (std::vector<std::string>{"one two", "three", "fours"}));
    EXPECT_EQ(WrapWords("one two three four", 10),
              (std::vector<std::string>{"one two", "three four"}));
    // A word longer than the width has no space to break at and is cut hard: 25 letters give 10,
    // 10 and 5.
    EXPECT_EQ(WrapWords("abcdefghijklmnopqrstuvwxy", 10),
              (std::vector<std::string>{"abcdefghij", "klmnopqrst", "uvwxy"}));
    // The width counts characters, not bytes. Ten of these two-byte signs fill a line of 10
    // although they take 20 bytes, and no sign may be cut in half.
    EXPECT_EQ(WrapWords("\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1", 10),
              (std::vector<std::string>{"\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1\u00b1"
                                        "\u00b1",
                                        "\u00b1"}));
}

}  // namespace
}  // namespace vemtra
