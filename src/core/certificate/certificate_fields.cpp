// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_fields.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <tuple>

#include "core/typed_reading.h"

namespace vemtra {
namespace {

using Text = std::optional<std::string> CertificateData::*;
using Value = std::optional<long double> CertificateData::*;
using Lines = std::vector<std::string> CertificateData::*;

// These three tables tie a dotted key to a member of CertificateData, so FieldText can read a
// field and ApplyEdits can write it through the same entry. Each map is built at its first call
// and shared afterwards. A key listed in CertificateFields() must stand in one of them, be
// "previous_polynomial" or belong to a condition: the last branch of ApplyEdits takes what is left
// for a condition's part, and for humidity unless the prefix says temperature.
const std::map<std::string, Text>& TextMembers() {
    static const std::map<std::string, Text> members{
        {"customer.name", &CertificateData::customerName},
        {"item.description", &CertificateData::itemDescription},
        {"item.sensor", &CertificateData::itemSensor},
        {"item.manufacturer", &CertificateData::manufacturer},
        {"item.type", &CertificateData::type},
        {"item.serial_number", &CertificateData::serialNumber},
        {"dates.receipt", &CertificateData::receiptDate},
        {"dates.calibration", &CertificateData::calibrationDate},
        {"reference_standard.name", &CertificateData::standardName},
        {"reference_standard.certificate", &CertificateData::standardCertificate},
        {"reference_standard.due", &CertificateData::standardDue},
        {"signatory.name", &CertificateData::signatoryName},
        {"signatory.function", &CertificateData::signatoryFunction},
        {"units.raw", &CertificateData::rawUnit},
        {"units.reference", &CertificateData::referenceUnit},
        {"amendment.replaces", &CertificateData::amends},
        {"amendment.reason", &CertificateData::amendmentReason},
        {"consistency_override.reason", &CertificateData::consistencyOverride},
    };
    return members;
}

// The numbers held as optionals. Their fields are of kind Number, so an edit of 0 or below is
// refused by ReadNumber and leaves the member empty.
const std::map<std::string, Value>& ValueMembers() {
    static const std::map<std::string, Value> members{
        {"reference_standard.uncertainty.expanded", &CertificateData::standardExpanded},
        {"reference_standard.uncertainty.k", &CertificateData::standardK},
        {"tolerance", &CertificateData::tolerance},
    };
    return members;
}

// The members that hold a list of lines; FieldText joins them with line breaks and SplitLines
// takes the edited text apart again.
const std::map<std::string, Lines>& LinesMembers() {
    static const std::map<std::string, Lines> members{
        {"customer.address", &CertificateData::customerAddress},
        {"remarks", &CertificateData::remarks},
    };
    return members;
}

// A condition's three fields, each present or not while edits are put in.
struct ConditionParts {
    // Condition itself has no state for a missing number, so edits that arrive one part at a time
    // are gathered here and a Condition is built once all of them are in.
    std::optional<long double> value, uncertainty;
    std::optional<std::string> unit;
    bool refused = false;  // a part's text was refused, which says enough
};

// A present condition gives all three parts, so editing one keeps the other two; an absent one
// starts with three empty parts.
ConditionParts PartsOf(const std::optional<Condition>& condition) {
    if (!condition) return {};
    return {condition->value, condition->uncertainty, condition->unit};
}

// The shortest text that reads back to value: a data file's number (a double) as the file
// wrote it, a typed one with the digits of the extended format it was read to.
std::string Shortest(long double value) {
    char buffer[64];
    // A value that survives the trip through double is printed by the double overload. 0.1 from a
    // double would otherwise come out as 0.10000000000000000555 and more digits, since the wider
    // overload must tell it from its closer neighbours. A value that changes on narrowing keeps
    // its extended digits. to_chars ignores the locale, so the point is never a comma.
    const double narrow = static_cast<double>(value);
    const auto end = static_cast<long double>(narrow) == value
                         ? std::to_chars(buffer, buffer + sizeof buffer, narrow).ptr
                         : std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // to_chars writes no terminating zero; the end pointer alone bounds the text.
    return std::string(buffer, end);
}

// Strips blanks, tabs and line ends from both sides. Text made of nothing else gives an empty
// string, which ApplyEdits takes as a cleared field.
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // substr would throw out_of_range if it were given npos as its start.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// One trimmed item per line, in order, with blank lines dropped. A "\r\n" ending needs no case of
// its own because Trimmed takes the "\r". Empty text gives an empty list, which clears the field.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The last line has no '\n', so its end is text.size() and start then becomes size + 1, which
    // ends the loop. "a\n\n b" (size 5) gives "a" at 0, an empty line at 2 that is dropped, "b"
    // from 3, and start 6 stops.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = Trimmed(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// A number as the data lines write it; refusals name the field.
std::optional<long double> ReadNumber(const std::string& key, const std::string& text,
                                      FieldKind kind, std::vector<std::string>& refusals) {
    // Non-ASCII bytes, such as those of a typographic minus in UTF-8, are refused before
    // ReadTypedReading sees them. The cast matters: where char is signed, such a byte is negative
    // and would never compare as 0x80 or more.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            refusals.push_back("\"" + key + "\": not a number: <" + text + ">");
            return std::nullopt;
        }
    const TypedReading read = ReadTypedReading(text);
    if (read.kind != TypedReading::Value) {
        refusals.push_back("\"" + key + "\": " + read.refusal);
        return std::nullopt;
    }
    // Zero is refused as well as negative numbers, and the negated comparison would also catch a
    // NaN. Kind Signed skips this test, so a temperature of -5 or 0 passes.
    if (kind == FieldKind::Number && !(read.value > 0)) {
        refusals.push_back("\"" + key + "\" must be above 0, not " + Trimmed(text));
        return std::nullopt;
    }
    return read.value;
}

// Finds the entry by comparing the key's characters, not pointers. The result points into the
// static list and stays valid; an unknown key gives nullptr.
const CertificateField* FieldOf(const std::string& key) {
    for (const CertificateField& field : CertificateFields())
        if (key == field.key) return &field;
    return nullptr;
}

}  // namespace

const std::vector<CertificateField>& CertificateFields() {
    using K = FieldKind;
    // The order is part of the layout: a label that begins with a blank continues the row of the
    // entry before it, so a condition's value, its uncertainty and its unit must stay adjacent, as
    // must U and k. The kind decides how ApplyEdits reads the text, and a null tip means there is
    // none.
    static const std::vector<CertificateField> fields{
        {"customer.name", "Customer:", "Item", K::Text, nullptr},
        {"customer.address", "Address:", "Item", K::Lines, "The customer's address, one line each"},
        {"item.description", "Item:", "Item", K::Text, "What was calibrated, e.g. the probe"},
        {"item.sensor", "Sensor:", "Item", K::Text, nullptr},
        {"item.manufacturer", "Manufacturer:", "Item", K::Text, nullptr},
        {"item.type", "Type:", "Item", K::Text, nullptr},
        {"item.serial_number", "Serial number:", "Item", K::Text, nullptr},

        {"dates.receipt", "Date of receipt:", "Calibration", K::Date, "As 2026-12-14"},
        {"dates.calibration", "Date of calibration:", "Calibration", K::Date, "As 2026-12-14"},
        {"conditions.temperature.value", "Ambient temperature:", "Calibration", K::Signed, nullptr},
        {"conditions.temperature.uncertainty", " \u00b1", "Calibration", K::Number,
         "Its expanded uncertainty U"},
        {"conditions.temperature.unit", " unit", "Calibration", K::Text, "e.g. \u00b0C"},
        {"conditions.humidity.value", "Humidity:", "Calibration", K::Signed, nullptr},
        {"conditions.humidity.uncertainty", " \u00b1", "Calibration", K::Number,
         "Its expanded uncertainty U"},
        {"conditions.humidity.unit", " unit", "Calibration", K::Text, "e.g. % rh"},
        {"units.raw", "Unit of the raw readings:", "Calibration", K::Text, nullptr},
        {"units.reference", "Unit of the reference values:", "Calibration", K::Text, nullptr},

        {"reference_standard.name", "Reference standard:", "Standard", K::Text, nullptr},
        {"reference_standard.certificate", "Its certificate:", "Standard", K::Text, nullptr},
        {"reference_standard.due", "Due date:", "Standard", K::Date,
         "Its next calibration, as 2026-12-14"},
        {"reference_standard.uncertainty.expanded", "Its uncertainty U:", "Standard", K::Number,
         "The expanded uncertainty of the reference values, in their unit"},
        {"reference_standard.uncertainty.k", " k", "Standard", K::Number,
         "The coverage factor of U"},
        {"tolerance", "Tolerance:", "Standard", K::Number,
         "The maximum permissible |difference| at each point; conformity is stated only with "
         "it"},
        {"previous_polynomial", "Previous polynomial:", "Standard", K::Numbers,
         "The instrument's previous coefficients, power 0 first, separated by blanks: the "
         "results as found"},

        {"signatory.name", "Signatory:", "Signature", K::Text, nullptr},
        {"signatory.function", "Function:", "Signature", K::Text, nullptr},
        {"remarks", "Remarks:", "Signature", K::Lines, "One remark per line"},
        {"amendment.replaces", "Amends certificate:", "Signature", K::Text,
         "The number of the certificate this one replaces"},
        {"amendment.reason", "Reason of the amendment:", "Signature", K::Text, nullptr},
        {"consistency_override.reason", "Consistency override:", "Signature", K::Text,
         "The signatory's reason to issue the certificate although the consistency check "
         "failed; printed on it"},
    };
    return fields;
}

// Tries the three tables first, then the polynomial, then the two conditions. An absent value and
// an unknown key both give an empty text, so the caller cannot tell them apart here.
std::string FieldText(const CertificateData& data, const std::string& key) {
    if (const auto it = TextMembers().find(key); it != TextMembers().end())
        return (data.*(it->second)).value_or("");
    if (const auto it = ValueMembers().find(key); it != ValueMembers().end())
        return data.*(it->second) ? Shortest(*(data.*(it->second))) : "";
    if (const auto it = LinesMembers().find(key); it != LinesMembers().end()) {
        std::string text;
        for (const std::string& line : data.*(it->second))
            text += (text.empty() ? "" : "\n") + line;
        return text;
    }
    // Coefficients are joined by single blanks, power 0 first, the form ApplyEdits splits again:
    // {0.1, 1.002} gives "0.1 1.002".
    if (key == "previous_polynomial") {
        std::string text;
        for (const long double c : data.previousCoefficients)
            text += (text.empty() ? "" : " ") + Shortest(c);
        return text;
    }
    // The key is cut at its prefix: "conditions.temperature.unit" leaves "unit". What is neither
    // "value" nor "uncertainty" is answered with the unit.
    for (const char* name : {"temperature", "humidity"}) {
        const std::string prefix = std::string("conditions.") + name + ".";
        if (!key.starts_with(prefix)) continue;
        // The string_view makes this a comparison of characters; two const char* would be compared
        // as addresses.
        const std::optional<Condition>& c =
            std::string_view(name) == "temperature" ? data.temperature : data.humidity;
        if (!c) return "";
        const std::string part = key.substr(prefix.size());
        return part == "value"         ? Shortest(c->value)
               : part == "uncertainty" ? Shortest(c->uncertainty)
                                       : c->unit;
    }
    return "";
}

// Works on a copy of base in two passes: each edit is put into its member or into a condition's
// parts, then the rules that span several fields are checked. A single-valued field whose text is
// refused ends up empty and does not fall back to base's value. The map is sorted by key, so
// refusals of single fields come in key order, not in the dialog's.
DialogData ApplyEdits(const CertificateData& base,
                      const std::map<std::string, std::string>& edits) {
    DialogData out{base, {}};
    CertificateData& data = out.data;
    std::vector<std::string>& refusals = out.refusals;
    // Starting from base's parts lets one edit change one of them: 21.5 with U 0.5 and an edit
    // "22" of the value gives 22 with U 0.5 in the same unit.
    ConditionParts temperature = PartsOf(base.temperature), humidity = PartsOf(base.humidity);
    bool temperatureEdited = false, humidityEdited = false;
    for (const auto& [key, raw] : edits) {
        const CertificateField* field = FieldOf(key);
        // A key that is not in the list is passed over without a refusal.
        if (!field) continue;
        const std::string text = field->kind == FieldKind::Lines ? raw : Trimmed(raw);
        if (const auto it = TextMembers().find(key); it != TextMembers().end()) {
            std::optional<std::string>& member = data.*(it->second);
            // Reset before the text is looked at, so a cleared field and a refused date both leave
            // no value; the refusal tells them apart.
            member.reset();
            if (text.empty()) continue;
            if (field->kind == FieldKind::Date) {
                member = IsoDate(text);
                if (!member)
                    refusals.push_back("\"" + key +
                                       "\" must be a date as 2026-12-14 (ISO 8601), not \"" + text +
                                       "\"");
            } else {
                member = text;
            }
        } else if (const auto value = ValueMembers().find(key); value != ValueMembers().end()) {
            // Empty text and a refused number both store nullopt, but ReadNumber has then added a
            // refusal.
            data.*(value->second) =
                text.empty() ? std::nullopt : ReadNumber(key, text, field->kind, refusals);
        } else if (const auto lines = LinesMembers().find(key); lines != LinesMembers().end()) {
            data.*(lines->second) = SplitLines(text);
        } else if (key == "previous_polynomial") {
            // The list is replaced as a whole, so an empty text leaves no coefficients and raises
            // no refusal.
            data.previousCoefficients.clear();
            std::string words = text;
            // Tabs and line breaks become blanks so that the loop below has one separator to look
            // for.
            for (char& c : words)
                if (c == '\t' || c == '\r' || c == '\n') c = ' ';
            std::size_t start = 0;
            while (start < words.size()) {
                const std::size_t end = std::min(words.find(' ', start), words.size());
                // Two separators in a row give end == start and are skipped: "1  2" yields 1 at 0,
                // nothing at 2, and 2 at 3.
                if (end > start) {
                    const std::optional<long double> c = ReadNumber(
                        key, words.substr(start, end - start), FieldKind::Signed, refusals);
                    // Stops at the first bad word, so a mistyped list gives one refusal for that
                    // word. The coefficients read before it stay in data.
                    if (!c) break;
                    data.previousCoefficients.push_back(*c);
                }
                start = end + 1;
            }
            if (data.previousCoefficients.size() > 6)
                refusals.push_back("\"" + key + "\" takes 1 to 6 coefficients, power 0 first");
        } else {
            // Condition parts are what remains after the other branches. Marking the condition as
            // edited, even for an empty text, makes the second pass rebuild it.
            const bool isTemperature = key.starts_with("conditions.temperature.");
            ConditionParts& parts = isTemperature ? temperature : humidity;
            (isTemperature ? temperatureEdited : humidityEdited) = true;
            // For a ".unit" key this refers to the uncertainty, but the unit branch does not touch
            // it.
            std::optional<long double>& number =
                key.ends_with(".value") ? parts.value : parts.uncertainty;
            if (key.ends_with(".unit")) {
                parts.unit = text.empty() ? std::nullopt : std::optional<std::string>(text);
            } else {
                number = text.empty() ? std::nullopt : ReadNumber(key, text, field->kind, refusals);
                // Once set it stays set, so a later valid part cannot hide an earlier refusal. The
                // second pass then leaves out its own message about missing parts, which would
                // only repeat the trouble.
                parts.refused = parts.refused || (!text.empty() && !number);
            }
        }
    }
    // A condition is stated whole: its value, the value's U and the unit.
    for (auto [name, parts, edited, into] :
         {std::tuple{"conditions.temperature", &temperature, temperatureEdited, &data.temperature},
          std::tuple{"conditions.humidity", &humidity, humidityEdited, &data.humidity}}) {
        // An unedited condition keeps base's value exactly, without passing through the parts.
        if (!edited) continue;
        // The pointers in the tuple let these copies write into data. After this reset an
        // incomplete condition stays absent. A value alone, with no U and no unit, is refused,
        // while clearing all three parts removes the condition without a refusal.
        into->reset();
        if (parts->value && parts->uncertainty && parts->unit)
            *into = Condition{*parts->value, *parts->uncertainty, *parts->unit};
        else if (!parts->refused && (parts->value || parts->uncertainty || parts->unit))
            refusals.push_back(std::string("\"") + name +
                               "\" needs its value, its uncertainty U and its unit");
    }
    // Checked on the merged result, so a half-filled amendment in base is refused even when
    // neither field was edited. CertificateJson relies on the pair: it reads the reason whenever
    // amends is set.
    if (data.amends.has_value() != data.amendmentReason.has_value())
        refusals.push_back("\"amendment\" needs both the certificate it replaces and the reason");
    return out;
}

}  // namespace vemtra
