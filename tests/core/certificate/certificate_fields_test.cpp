// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate dialog's fields: the user's edits win over the data, numbers are read in the
// data lines' form whatever the C locale, dates as ISO 8601, and each refusal names its field.
#include "core/certificate/certificate_fields.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <map>
#include <string>

namespace vemtra {
namespace {

TEST(CertificateFields, EditsWinOverTheDataAndNumbersAreReadWhateverTheLocale) {
    CertificateData base;
    base.customerName = "Base Ltd";
    base.temperature = Condition{23, 0.5L, "\u00b0C"};
    // The cast keeps the rounding of the double 0.02. Written as 0.02L, the value could not show
    // whether a field that was not edited had passed through its text.
    base.standardExpanded = static_cast<long double>(0.02);  // as the JSON file gives it
    base.standardK = 2;
    // A locale with a decimal comma, as QApplication sets it from the user's.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A null result means that the locale is not installed, and the current one then stays in
    // force. The cases still run, but cannot show that a decimal comma is ignored.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Puts the locale back when the test is left, also by a failed ASSERT, since the setting holds
    // for the whole process and would reach later tests. It needs its own copy of the name,
    // because a later setlocale call may overwrite the string returned.
    struct Restore {
        std::string locale;
        ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore{saved};
    if (!comma) GTEST_LOG_(INFO) << "no de_DE locale: read in the C locale only";

    struct Case {
        std::map<std::string, std::string> edits;
        const char* refusal;  // a part of the only refusal, or none
        // May be null where the refusal alone is of interest.
        std::function<void(const CertificateData&)> check;
    };
    // An edit is trimmed, and an empty one clears the field. A condition stands or falls as a
    // whole: changing only the value keeps the base's unit and uncertainty, while clearing the
    // unit drops the entire temperature. A refused edit does not fall back to the base: "0,5"
    // leaves no expanded uncertainty, not the base's 0.02.
    const Case cases[] = {
        {{},
         nullptr,
         [](const CertificateData& d) {
             EXPECT_EQ(d.customerName, "Base Ltd");
             // Not edited: the value itself, not its text read back.
             EXPECT_EQ(d.standardExpanded, static_cast<long double>(0.02));
         }},
        {{{"customer.name", "  ACME  "}, {"conditions.temperature.value", "-1.5e1"}},
         nullptr,
         [](const CertificateData& d) {
             EXPECT_EQ(d.customerName, "ACME");
             EXPECT_EQ(d.temperature->value, -15.0L);
             EXPECT_EQ(d.temperature->unit, "\u00b0C");
         }},
        {{{"customer.name", ""}},
         nullptr,
         [](const CertificateData& d) { EXPECT_FALSE(d.customerName); }},
        {{{"reference_standard.uncertainty.expanded", "0.5"}},
         nullptr,
         [](const CertificateData& d) { EXPECT_EQ(d.standardExpanded, 0.5L); }},
        {{{"previous_polynomial", "0.1 1.002\n-3e-6"}},
         nullptr,
         [](const CertificateData& d) {
             // Spaces and line breaks both separate coefficients, so a comma would not pass as a
             // separator or as a decimal sign.
             EXPECT_EQ(d.previousCoefficients, (std::vector<long double>{0.1L, 1.002L, -3e-6L}));
         }},
        {{{"customer.address", "Line 1\n\n  Line 2 \n"}},
         nullptr,
         [](const CertificateData& d) {
             EXPECT_EQ(d.customerAddress, (std::vector<std::string>{"Line 1", "Line 2"}));
         }},
        {{{"reference_standard.uncertainty.expanded", "0,5"}},
         "\"reference_standard.uncertainty.expanded\": not a number: <0,5>",
         [](const CertificateData& d) { EXPECT_FALSE(d.standardExpanded); }},
        {{{"conditions.temperature.value", "2,5"}},
         "\"conditions.temperature.value\"",
         [](const CertificateData& d) { EXPECT_FALSE(d.temperature); }},
        {{{"conditions.temperature.unit", ""}},
         "\"conditions.temperature\" needs its value, its uncertainty U and its unit",
         [](const CertificateData& d) { EXPECT_FALSE(d.temperature); }},
        {{{"reference_standard.uncertainty.k", "0"}},
         "\"reference_standard.uncertainty.k\" must be above 0",
         nullptr},
        {{{"dates.receipt", "14.12.2026"}},
         "\"dates.receipt\" must be a date as 2026-12-14",
         [](const CertificateData& d) { EXPECT_FALSE(d.receiptDate); }},
        {{{"dates.receipt", " 2026-12-10 "}},
         nullptr,
         [](const CertificateData& d) { EXPECT_EQ(d.receiptDate, "2026-12-10"); }},
        {{{"amendment.replaces", "EX-2026-00001"}}, "\"amendment\" needs both", nullptr},
        {{{"previous_polynomial", "1 2 3 4 5 6 7"}}, "1 to 6 coefficients", nullptr},
    };
    for (const Case& c : cases) {
        // Starts from the same base each time, so the cases do not depend on their order.
        const DialogData out = ApplyEdits(base, c.edits);
        const std::string name = c.edits.empty() ? "no edits" : c.edits.begin()->first;
        if (c.refusal) {
            // Exactly one refusal: a fault in one field must not bring up complaints about others.
            // ASSERT also protects the index in the next line.
            ASSERT_EQ(out.refusals.size(), 1u) << name;
            EXPECT_NE(out.refusals[0].find(c.refusal), std::string::npos) << out.refusals[0];
        } else {
            // The message is built only when the check fails, so refusals[0] is not read from an
            // empty list.
            EXPECT_TRUE(out.refusals.empty()) << name << ": " << out.refusals[0];
        }
        // Calling an empty std::function would throw.
        if (c.check) c.check(out.data);
    }
    // Every field is shown as it will be read back.
    CertificateData full = base;
    full.previousCoefficients = {0.25L, -1e-5L};
    std::map<std::string, std::string> shown;
    // Takes the keys from the dialog's own list, so a field added there joins this round trip
    // without a change here. Fields without a value are part of it as well, and their texts must
    // be accepted back.
    for (const CertificateField& field : CertificateFields())
        shown[field.key] = FieldText(full, field.key);
    EXPECT_EQ(shown["conditions.temperature.uncertainty"], "0.5");
    // The exponent has two digits, "-1e-05" for -1e-5, and ApplyEdits must read that form.
    EXPECT_EQ(shown["previous_polynomial"], "0.25 -1e-05");
    const DialogData back = ApplyEdits(full, shown);
    EXPECT_TRUE(back.refusals.empty());
    // Equal to the last bit, though the values went through text.
    EXPECT_EQ(back.data.previousCoefficients, full.previousCoefficients);
    EXPECT_EQ(back.data.temperature->uncertainty, 0.5L);
}

}  // namespace
}  // namespace vemtra
