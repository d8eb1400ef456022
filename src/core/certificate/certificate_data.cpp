// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_data.h"

#include <cctype>
#include <cmath>

#include "core/certificate/json_fields.h"
#include "core/text.h"

namespace vemtra {
namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<std::string> DateText(int year, int month, int day) {
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (year > 9999) return std::nullopt;
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    std::string y = std::to_string(year);
    return std::string(4 - y.size(), '0') + y + "-" + two(month) + "-" + two(day);
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The key squeezed and in lower case: "Serial   Number" -> "serial number".
std::string KeyOf(std::string_view text) {
    std::string key;
    for (const char c : Trimmed(text)) {
        if (c == ' ' || c == '\t') {
            if (!key.empty() && key.back() != ' ') key += ' ';
        } else {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

void SetOnce(std::optional<std::string>& field, std::string value) {
    if (!field) field = std::move(value);
}

template <typename T>
void Prefer(std::optional<T>& into, const std::optional<T>& over) {
    if (over) into = over;
}

std::optional<Condition> ReadCondition(JsonFields& fields, const nlohmann::json& d,
                                       const std::string& path) {
    if (!fields.Find(d, path) || !fields.IsObjectOrAbsent(d, path)) return std::nullopt;
    const auto value = fields.Number(d, path + ".value", true);
    const auto uncertainty = fields.Number(d, path + ".uncertainty", true, 0.0L);
    const auto unit = fields.Text(d, path + ".unit", true);
    if (!value || !uncertainty || !unit) return std::nullopt;
    return Condition{*value, *uncertainty, *unit};
}

std::optional<std::string> ReadDate(JsonFields& fields, const nlohmann::json& d,
                                    const std::string& path) {
    const std::optional<std::string> text = fields.Text(d, path, false);
    if (!text) return std::nullopt;
    if (std::optional<std::string> iso = IsoDate(*text)) return iso;
    fields.Refuse("\"" + path + "\" must be a date as 2026-12-14 (ISO 8601), not \"" + *text +
                  "\"");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> IsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return std::nullopt;
    return DateText(std::stoi(std::string(y)), std::stoi(std::string(m)),
                    std::stoi(std::string(d)));
}

CommentDateResult CommentDate(std::string_view text) {
    text = Trimmed(text);
    text = text.substr(0, text.find_first_of(" \t"));  // a time after the date is not needed
    if (std::optional<std::string> iso = IsoDate(text)) return {iso, {}};
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    const std::size_t first = text.find_first_of("./-");
    if (first == std::string_view::npos) return {std::nullopt, "not a date"};
    const char separator = text[first];
    const std::size_t second = text.find(separator, first + 1);
    if (second == std::string_view::npos ||
        text.find(separator, second + 1) != std::string_view::npos)
        return {std::nullopt, "not a date"};
    const std::string_view parts[3] = {
        text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
    for (const std::string_view part : parts)
        if (!AllDigits(part) || part.size() > 4) return {std::nullopt, "not a date"};
    int yearAt;
    if (parts[0].size() == 4 && parts[1].size() <= 2 && parts[2].size() <= 2)
        yearAt = 0;
    else if (parts[2].size() == 4 && parts[0].size() <= 2 && parts[1].size() <= 2)
        yearAt = 2;
    else
        return {std::nullopt, "the year must have four digits, first or last"};
    const int year = std::stoi(std::string(parts[yearAt]));
    const int a = std::stoi(std::string(parts[yearAt == 0 ? 1 : 0]));
    const int b = std::stoi(std::string(parts[yearAt == 0 ? 2 : 1]));
    int day, month;
    if (a == b) {
        day = month = a;
    } else if (a > 12 && b <= 12) {
        day = a;
        month = b;
    } else if (b > 12 && a <= 12) {
        day = b;
        month = a;
    } else if (a <= 12 && b <= 12) {
        return {std::nullopt, "day and month cannot be told apart"};
    } else {
        return {std::nullopt, "not a date"};
    }
    if (std::optional<std::string> iso = DateText(year, month, day)) return {iso, {}};
    return {std::nullopt, "not a date"};
}

ParsedCertificateData ParseCertificateData(std::string_view json) {
    JsonFields fields("certificate data");
    ParsedCertificateData parsed;
    const std::optional<nlohmann::json> document = fields.Parse(json);
    if (!document) {
        parsed.refusals = fields.refusals();
        return parsed;
    }
    const nlohmann::json& d = *document;
    for (const char* object : {"customer", "item", "dates", "conditions", "reference_standard",
                               "reference_standard.uncertainty", "signatory", "units", "amendment",
                               "consistency_override"})
        fields.IsObjectOrAbsent(d, object);
    CertificateData data;
    data.customerName = fields.Text(d, "customer.name", false);
    data.customerAddress = fields.Lines(d, "customer.address", false);
    data.itemDescription = fields.Text(d, "item.description", false);
    data.itemSensor = fields.Text(d, "item.sensor", false);
    data.manufacturer = fields.Text(d, "item.manufacturer", false);
    data.type = fields.Text(d, "item.type", false);
    data.serialNumber = fields.Text(d, "item.serial_number", false);
    data.receiptDate = ReadDate(fields, d, "dates.receipt");
    data.calibrationDate = ReadDate(fields, d, "dates.calibration");
    data.temperature = ReadCondition(fields, d, "conditions.temperature");
    data.humidity = ReadCondition(fields, d, "conditions.humidity");
    data.standardName = fields.Text(d, "reference_standard.name", false);
    data.standardCertificate = fields.Text(d, "reference_standard.certificate", false);
    data.standardDue = ReadDate(fields, d, "reference_standard.due");
    data.standardExpanded =
        fields.Number(d, "reference_standard.uncertainty.expanded", false, 0.0L);
    data.standardK = fields.Number(d, "reference_standard.uncertainty.k", false, 0.0L);
    if (data.standardExpanded.has_value() != data.standardK.has_value() &&
        fields.refusals().empty())
        fields.Refuse("\"reference_standard.uncertainty\" needs both \"expanded\" and \"k\"");
    data.signatoryName = fields.Text(d, "signatory.name", false);
    data.signatoryFunction = fields.Text(d, "signatory.function", false);
    data.remarks = fields.Lines(d, "remarks", false);
    data.rawUnit = fields.Text(d, "units.raw", false);
    data.referenceUnit = fields.Text(d, "units.reference", false);
    data.tolerance = fields.Number(d, "tolerance", false, 0.0L);
    if (const nlohmann::json* previous = fields.Find(d, "previous_polynomial")) {
        if (!previous->is_array() || previous->empty() || previous->size() > 6) {
            fields.Refuse(
                "\"previous_polynomial\" must be a list of 1 to 6 coefficients, "
                "power 0 first");
        } else {
            for (std::size_t j = 0; j < previous->size(); ++j) {
                const nlohmann::json& c = (*previous)[j];
                if (!c.is_number() || !std::isfinite(c.get<double>())) {
                    fields.Refuse("\"previous_polynomial\" item " + std::to_string(j + 1) +
                                  " must be a finite number, not " + JsonKindWords(c));
                    break;
                }
                data.previousCoefficients.push_back(c.get<double>());
            }
        }
    }
    data.amends = fields.Text(d, "amendment.replaces", false);
    data.amendmentReason = fields.Text(d, "amendment.reason", false);
    if (data.amends.has_value() != data.amendmentReason.has_value() && fields.refusals().empty())
        fields.Refuse("\"amendment\" needs both \"replaces\" and \"reason\"");
    data.consistencyOverride = fields.Text(d, "consistency_override.reason", false);
    parsed.refusals = fields.refusals();
    if (parsed.refusals.empty()) parsed.data = std::move(data);
    return parsed;
}

CertificateData ReadCommentFields(const std::vector<std::string_view>& lines) {
    CertificateData data;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (!line.starts_with(';')) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string key = KeyOf(line.substr(1, colon - 1));
        const std::string_view raw = Trimmed(line.substr(colon + 1));
        if (raw.empty()) continue;
        std::string value = Latin1ToUtf8(raw);
        const std::string where = "line " + std::to_string(i + 1);
        auto date = [&](std::optional<std::string>& field) {
            if (field) return;
            const CommentDateResult read = CommentDate(raw);
            if (read.iso)
                field = read.iso;
            else
                data.notes.push_back(where + ": \"" + value + "\" was not read as a date (" +
                                     read.why + ")");
        };
        if (key == "probe to calibrate")
            SetOnce(data.itemDescription, value);
        else if (key == "sensor to calibrate")
            SetOnce(data.itemSensor, value);
        else if (key == "customer")
            SetOnce(data.customerName, value);
        else if (key == "manufacturer")
            SetOnce(data.manufacturer, value);
        else if (key == "type")
            SetOnce(data.type, value);
        else if (key == "serial number")
            SetOnce(data.serialNumber, value);
        else if (key == "date of calibration")
            date(data.calibrationDate);
        else if (key == "date of receipt")
            date(data.receiptDate);
        else if (key == "raw unit")
            SetOnce(data.rawUnit, value);
        else if (key == "reference unit")
            SetOnce(data.referenceUnit, value);
        else if (key == "remark")
            data.remarks.push_back(value);
    }
    return data;
}

CertificateData MergeCertificateData(const CertificateData& base, const CertificateData& over) {
    CertificateData merged = base;
    Prefer(merged.customerName, over.customerName);
    if (!over.customerAddress.empty()) merged.customerAddress = over.customerAddress;
    Prefer(merged.itemDescription, over.itemDescription);
    Prefer(merged.itemSensor, over.itemSensor);
    Prefer(merged.manufacturer, over.manufacturer);
    Prefer(merged.type, over.type);
    Prefer(merged.serialNumber, over.serialNumber);
    Prefer(merged.receiptDate, over.receiptDate);
    Prefer(merged.calibrationDate, over.calibrationDate);
    Prefer(merged.temperature, over.temperature);
    Prefer(merged.humidity, over.humidity);
    Prefer(merged.standardName, over.standardName);
    Prefer(merged.standardCertificate, over.standardCertificate);
    Prefer(merged.standardDue, over.standardDue);
    Prefer(merged.standardExpanded, over.standardExpanded);
    Prefer(merged.standardK, over.standardK);
    Prefer(merged.signatoryName, over.signatoryName);
    Prefer(merged.signatoryFunction, over.signatoryFunction);
    merged.remarks.insert(merged.remarks.end(), over.remarks.begin(), over.remarks.end());
    Prefer(merged.rawUnit, over.rawUnit);
    Prefer(merged.referenceUnit, over.referenceUnit);
    Prefer(merged.tolerance, over.tolerance);
    if (!over.previousCoefficients.empty()) merged.previousCoefficients = over.previousCoefficients;
    Prefer(merged.amends, over.amends);
    Prefer(merged.amendmentReason, over.amendmentReason);
    Prefer(merged.consistencyOverride, over.consistencyOverride);
    merged.notes.insert(merged.notes.end(), over.notes.begin(), over.notes.end());
    return merged;
}

}  // namespace vemtra
