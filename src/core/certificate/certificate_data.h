// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one calibration adds to the lab profile: customer, item, dates, conditions, the
// reference standard, the signatory, remarks. It comes from a JSON file (--certificate-data,
// fields in docs/formats.md, "Certificate data"), from the input's comment lines, or from the
// window's dialog; every field is optional here, the certificate says which it lacks.
//
// Comment lines "; Key : value" (key in any case, spaces squeezed; the first line of a key
// counts; an empty value gives nothing). The text is the editor's 8-bit text (Latin-1):
//   Probe to calibrate -> item description     Sensor to calibrate -> item sensor
//   Customer, Manufacturer, Type, Serial number
//   Date of calibration, Date of receipt      (dates: CommentDate)
//   Raw unit, Reference unit, Remark (each one adds a remark)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

struct Condition {
    long double value = 0;
    long double uncertainty = 0;  // expanded, as the lab states it
    std::string unit;
};

struct CertificateData {
    std::optional<std::string> customerName;
    std::vector<std::string> customerAddress;
    std::optional<std::string> itemDescription, itemSensor, manufacturer, type, serialNumber;
    std::optional<std::string> receiptDate, calibrationDate;  // ISO 8601, YYYY-MM-DD
    std::optional<Condition> temperature, humidity;
    std::optional<std::string> standardName, standardCertificate, standardDue;
    std::optional<long double> standardExpanded;  // U of the reference values, in their unit
    std::optional<long double> standardK;         // its coverage factor
    std::optional<std::string> signatoryName, signatoryFunction;
    std::vector<std::string> remarks;
    std::optional<std::string> rawUnit, referenceUnit;
    // Maximum permissible |difference| at each point: conformity is stated only with it.
    std::optional<long double> tolerance;
    // The instrument's previous polynomial, power 0 first: the results as found.
    std::vector<long double> previousCoefficients;
    std::optional<std::string> amends;  // the number of the certificate this one replaces
    std::optional<std::string> amendmentReason;
    // The signatory's explicit override of a failed consistency check, and why.
    std::optional<std::string> consistencyOverride;
    // What was there but not read ("line 3: the date 05.06.2026 is ambiguous ..."): told with
    // a refusal for the field it would have given.
    std::vector<std::string> notes;
};

struct ParsedCertificateData {
    std::optional<CertificateData> data;
    std::vector<std::string> refusals;
};

ParsedCertificateData ParseCertificateData(std::string_view json);

// The fields the comment lines give (lines as the editor holds them, counted from 1).
CertificateData ReadCommentFields(const std::vector<std::string_view>& lines);

// over's fields where it has them, base's elsewhere; remarks and notes of both.
CertificateData MergeCertificateData(const CertificateData& base, const CertificateData& over);

// "2026-12-14" when text is that valid ISO 8601 date, else none.
std::optional<std::string> IsoDate(std::string_view text);

// A comment line's date as ISO 8601: ISO itself, or three numbers separated by ".", "/" or
// "-" with a four-digit year first or last, the day told from the month by being above 12 (or
// both equal); a time after a blank is ignored. Else none and why:
//   "14.12.2026 10:00:00" -> "2026-12-14"     "12/14/2026" -> "2026-12-14"
//   "05.06.2026" -> none, "day and month cannot be told apart"
//   "14.12.26"   -> none, "the year must have four digits"
struct CommentDateResult {
    std::optional<std::string> iso;
    std::string why;
};
CommentDateResult CommentDate(std::string_view text);

}  // namespace vemtra
