// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate's outside texts: the lab profile and the certificate data (JSON), the input's
// comment lines and their dates, each refusal naming its field; the shipped examples.
#include "core/certificate/certificate_data.h"

#include <gtest/gtest.h>

#include <string>

#include "core/certificate/lab_profile.h"
#include "support/file_bytes.h"

namespace vemtra {
namespace {

using testing::ReadBytes;

// True when some refusal contains part.
bool Has(const std::vector<std::string>& refusals, const std::string& part) {
    // A part of the text is enough to match, so a case need not spell out a whole refusal. An
    // empty list gives false.
    for (const std::string& refusal : refusals)
        if (refusal.find(part) != std::string::npos) return true;
    return false;
}

// The members of a profile other than "laboratory", all acceptable, so that a refusal must come
// from what a case puts before them. There are no outer braces and no comma at either end: a case
// adds the braces, and a comma after its own "laboratory" member.
constexpr const char* kProfileRest =
    R"("traceability": "T", "method": "M", "decision_rule": "D",)"
    R"("certificate_number": {"pattern": "X-{n}", "counter": "c.txt"})";

TEST(LabProfile, TheExampleIsComplete) {
    const ParsedLabProfile parsed = ParseLabProfile(ReadBytes(VEMTRA_EXAMPLES "/lab-profile.json"));
    // The lines below dereference the profile, so the test must stop here when there is none. The
    // message calls front() only on a list that is not empty.
    ASSERT_TRUE(parsed.profile) << (parsed.refusals.empty() ? "" : parsed.refusals.front());
    EXPECT_EQ(parsed.profile->address.size(), 3u);
    EXPECT_EQ(parsed.profile->numberPattern, "EX-{yyyy}-{n:05}");
    // A relative counter path is joined to the folder passed in, here "/out".
    EXPECT_EQ(CounterPath(*parsed.profile, "/out"), "/out/certificate-counter.txt");
    LabProfile absolute = *parsed.profile;
    // An absolute path stands by itself: the folder passed in must not be put before it.
    absolute.counter = "/var/lib/lab/counter";
    EXPECT_EQ(CounterPath(absolute, "/out"), "/var/lib/lab/counter");
}

TEST(LabProfile, RefusalsNameTheField) {
    // An acceptable "laboratory" member with its trailing comma, for the cases whose fault lies
    // further on in the profile.
    const std::string lab = R"("laboratory": {"name": "L", "address": ["A"]},)";
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a JSON document"},
        {"[1, 2]", "the document must be a JSON object, not a list"},
        {"{" + std::string(kProfileRest) + "}", "\"laboratory.name\" is missing"},
        {R"({"laboratory": {"name": 5, "address": "A"},)" + std::string(kProfileRest) + "}",
         "\"laboratory.name\" must be a text, not a number"},
        {R"({"laboratory": {"name": "", "address": "A"},)" + std::string(kProfileRest) + "}",
         "\"laboratory.name\" is missing"},
        {R"({"laboratory": {"name": "L", "address": ["A", 3]},)" + std::string(kProfileRest) + "}",
         "\"laboratory.address\" line 2 must be a non-empty text, not a number"},
        {R"({"laboratory": "L",)" + std::string(kProfileRest) + "}",
         "\"laboratory\" must be an object, not a text"},
        {"{" + lab + R"("traceability": "T", "method": "M", "decision_rule": "D")" + "}",
         "\"certificate_number.pattern\" is missing"},
        {"{" + lab +
             R"("traceability": "T", "method": "M", "decision_rule": "D", )"
             R"("certificate_number": {"pattern": "X", "counter": "c"}})",
         "\"certificate_number.pattern\": the pattern needs the field {n} once"},
        {"{" + lab +
             R"("method": "M", "decision_rule": "D", )"
             R"("certificate_number": {"pattern": "{n}", "counter": "c"}})",
         "\"traceability\" is missing"},
        {R"({"laboratory": {"name": "L", "address": "A", "accreditation": {"number": "1"}},)" +
             std::string(kProfileRest) + "}",
         "\"laboratory.accreditation.number\" is given without its mark"},
    };
    for (const auto& [json, refusal] : cases) {
        const ParsedLabProfile parsed = ParseLabProfile(json);
        // One refusal is enough to withhold the whole profile; a caller never gets one that is
        // partly filled.
        EXPECT_FALSE(parsed.profile) << json;
        EXPECT_TRUE(Has(parsed.refusals, std::string("lab profile: ") + refusal))
            << json << "\n -> " << (parsed.refusals.empty() ? "" : parsed.refusals.front());
    }
    // Every problem at once, not one per attempt.
    EXPECT_EQ(ParseLabProfile("{}").refusals.size(), 7u);
}

TEST(CertificateData, TheExampleIsComplete) {
    const ParsedCertificateData parsed =
        ParseCertificateData(ReadBytes(VEMTRA_EXAMPLES "/certificate-data.json"));
    // Stops the test before the dereferences below when the example was refused, and shows the
    // first reason.
    ASSERT_TRUE(parsed.data) << (parsed.refusals.empty() ? "" : parsed.refusals.front());
    EXPECT_EQ(parsed.data->calibrationDate, "2026-12-14");
    EXPECT_EQ(parsed.data->temperature->unit, "\u00b0C");
    // The literal is a double on purpose. Where long double is wider, 0.02L is a different number
    // from the double 0.02 that the parser hands on, and the comparison would fail.
    EXPECT_EQ(*parsed.data->standardExpanded, 0.02);  // JSON numbers are doubles
}

TEST(CertificateData, RefusalsNameTheField) {
    // Each document has one faulty member and leaves out all others, which is possible because an
    // absent field is no fault here. What is refused is a wrong type, a value out of range, or
    // half of a pair: "expanded" without "k", "replaces" without "reason". The polynomial takes 1
    // to 6 coefficients, so the list of seven is one too many.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"dates": {"calibration": "14.12.2026"}})",
         "\"dates.calibration\" must be a date as 2026-12-14 (ISO 8601), not \"14.12.2026\""},
        {R"({"dates": {"receipt": "2026-02-30"}})", "\"dates.receipt\" must be a date"},
        {R"({"conditions": {"temperature": {"value": 23, "unit": "C"}}})",
         "\"conditions.temperature.uncertainty\" is missing"},
        {R"({"conditions": {"temperature": {"value": "23", "uncertainty": 1, "unit": "C"}}})",
         "\"conditions.temperature.value\" must be a number, not a text"},
        {R"({"reference_standard": {"uncertainty": {"expanded": 0, "k": 2}}})",
         "\"reference_standard.uncertainty.expanded\" must be above 0, not 0"},
        {R"({"reference_standard": {"uncertainty": {"expanded": 0.1}}})",
         "\"reference_standard.uncertainty\" needs both \"expanded\" and \"k\""},
        {R"({"item": {"serial_number": 42}})",
         "\"item.serial_number\" must be a text, not a number"},
        {R"({"previous_polynomial": [1, "2"]})",
         "\"previous_polynomial\" item 2 must be a finite number, not a text"},
        {R"({"previous_polynomial": [1, 2, 3, 4, 5, 6, 7]})",
         "\"previous_polynomial\" must be a list of 1 to 6 coefficients"},
        {R"({"amendment": {"replaces": "X-1"}})",
         "\"amendment\" needs both \"replaces\" and \"reason\""},
        {R"({"remarks": [""]})", "\"remarks\" line 1 must be a non-empty text, not an empty one"},
        {R"({"tolerance": -1})", "\"tolerance\" must be above 0"},
    };
    // The prefix "certificate data: " tells these refusals from those of the lab profile, which
    // are otherwise worded alike.
    for (const auto& [json, refusal] : cases) {
        const ParsedCertificateData parsed = ParseCertificateData(json);
        EXPECT_FALSE(parsed.data) << json;
        EXPECT_TRUE(Has(parsed.refusals, std::string("certificate data: ") + refusal))
            << json << "\n -> " << (parsed.refusals.empty() ? "" : parsed.refusals.front());
    }
    // Every field is optional here: an empty object is data with nothing in it.
    EXPECT_TRUE(ParseCertificateData("{}").data);
}

TEST(CommentDate, ReadOnlyWhenDayAndMonthCannotBeConfused) {
    // A number above 12 can only be the day, so 14.12.2026 and 12/14/2026 both give 14 December.
    // With the year first, the order is year, month, day. In 7.7.2026 both readings give the same
    // date, so nothing is in doubt. 29.02.2024 exists because 2024 is a leap year.
    const std::pair<const char*, const char*> read[] = {
        {"2026-12-14", "2026-12-14"},
        {"14.12.2026 10:00:00", "2026-12-14"},
        {"12/14/2026 10:00:00 AM", "2026-12-14"},
        {"2026/12/14", "2026-12-14"},
        {"7.7.2026", "2026-07-07"},
        {"29.02.2024", "2024-02-29"},
    };
    // The iso member is optional, and an empty one differs from any text, so a date that was
    // refused fails here too.
    for (const auto& [text, iso] : read) EXPECT_EQ(CommentDate(text).iso, iso) << text;
    // 05.06.2026 may be 5 June or 6 May, and is refused instead of guessed. 29.02.2026 has the
    // right form but 2026 is no leap year; 13.13.2026 has no possible month; 14.12-2026 mixes two
    // separators.
    const std::pair<const char*, const char*> refused[] = {
        {"05.06.2026", "day and month cannot be told apart"},
        {"14.12.26", "the year must have four digits, first or last"},
        {"29.02.2026", "not a date"},
        {"13.13.2026", "not a date"},
        {"yesterday", "not a date"},
        {"14.12-2026", "not a date"},
    };
    for (const auto& [text, why] : refused) {
        const CommentDateResult result = CommentDate(text);
        EXPECT_FALSE(result.iso) << text;
        // The reason is compared as a whole, not in part, because it is quoted in the notes that
        // ReadCommentFields leaves.
        EXPECT_EQ(result.why, why) << text;
    }
}

TEST(CommentFields, TheTemplatesLinesAndMore) {
    // The order matters: the repeated probe line comes after the first one, and the receipt date
    // comes after a data line, to show that reading goes on past the data.
    const std::vector<std::string_view> lines = {
        "; Probe to calibrate   : PT100-7",
        "; Sensor to calibrate  : S/N 4421",
        "; Date of calibration  : 05.06.2026 09:41:07",
        ";  SERIAL   number: \xb5-42",  // Latin-1 micro sign
        "; Customer :",                 // empty: nothing
        "; Remark : first",
        "; Remark : second",
        "; Probe to calibrate : later lines of a key do not count",
        "18162 37.5233",
        "; Date of receipt : 2026-12-10",
    };
    const CertificateData data = ReadCommentFields(lines);
    EXPECT_EQ(data.itemDescription, "PT100-7");
    EXPECT_EQ(data.itemSensor, "S/N 4421");
    // The key is found in spite of its capitals and extra spaces. The single byte B5 is not valid
    // UTF-8 by itself, so it is taken as Latin-1 and comes out as U+00B5.
    EXPECT_EQ(data.serialNumber, "\u00b5-42");
    EXPECT_FALSE(data.customerName);
    // A date in doubt leaves the field empty and adds a note with the line's number, counted from
    // 1, so the user can see why the date is absent.
    EXPECT_FALSE(data.calibrationDate);
    ASSERT_EQ(data.notes.size(), 1u);
    EXPECT_EQ(data.notes[0],
              "line 3: \"05.06.2026 09:41:07\" was not read as a date (day and month cannot be "
              "told apart)");
    EXPECT_EQ(data.receiptDate, "2026-12-10");
    // Remarks are gathered in their order, unlike the probe's description, where the first line
    // wins.
    EXPECT_EQ(data.remarks, (std::vector<std::string>{"first", "second"}));

    // The comment lines speak for this very item: they win over the data file.
    CertificateData file;
    file.itemDescription = "from the file";
    file.customerName = "Customer from the file";
    // The order of the arguments decides: the second wins wherever it has a value. The empty
    // customer line gave no value, so the file's customer stays.
    const CertificateData merged = MergeCertificateData(file, data);
    EXPECT_EQ(merged.itemDescription, "PT100-7");
    EXPECT_EQ(merged.customerName, "Customer from the file");
}

}  // namespace
}  // namespace vemtra
