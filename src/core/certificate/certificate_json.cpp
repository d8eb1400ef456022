// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_json.h"

#include <cmath>

#include "core/certificate/certificate_text.h"
#include "core/number_format.h"

namespace vemtra {
namespace {

using Json = nlohmann::ordered_json;

// An absent text becomes null and does not drop its key, so a reader finds the same keys in each
// certificate.
Json Nullable(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// The nearest double and the 21-digit text of the 80-bit value; null beyond the double range.
Json Exact(long double value) {
    // JSON has no infinity or NaN, so a nearest double that is not finite is written as null:
    // 1e400 has a null "value" while "text" still carries its digits.
    const double nearest = static_cast<double>(value);
    return Json{{"value", std::isfinite(nearest) ? Json(nearest) : Json(nullptr)},
                {"text", Exponent21(value)}};
}

// An absent number is null as a whole, unlike one beyond the double range, which stays an object
// with a null "value" inside.
Json Exact(const std::optional<long double>& value) {
    return value ? Exact(*value) : Json(nullptr);
}

// Null when the condition was not given; otherwise both numbers pass through Exact and the unit
// stands beside them.
Json ConditionJson(const std::optional<Condition>& condition) {
    if (!condition) return nullptr;
    return Json{{"value", Exact(condition->value)},
                {"uncertainty", Exact(condition->uncertainty)},
                {"unit", condition->unit}};
}

// One object per point, in the order of the results. It holds the exact numbers and, under
// "printed", the texts PointTextsOf makes of them, so rounded and unrounded values can be
// compared.
Json PointsJson(const Certificate& certificate) {
    // Json::array() makes a result without points "[]"; a default Json would be written as null.
    Json points = Json::array();
    const std::vector<CertificatePoint>& all = certificate.results.points;
    // Counted by index because conformity is a separate vector whose entry i belongs to point i.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CertificatePoint& p = all[i];
        const PointTexts texts = PointTextsOf(p);
        Json point{{"line", p.line},
                   {"raw", Exact(p.raw)},
                   {"reference", Exact(p.reference)},
                   {"calculated", Exact(p.calculated)},
                   {"difference", Exact(p.difference)},
                   {"standard_uncertainty", Exact(p.standardUncertainty)},
                   {"expanded_uncertainty", Exact(p.expanded)},
                   {"nu_effective", p.nuEffective ? Json(*p.nuEffective) : Json(nullptr)},
                   {"u_reference", Exact(p.uReference)},
                   {"u_raw", Exact(p.uRaw)},
                   {"printed",
                    {{"raw", texts.raw},
                     {"reference", texts.reference},
                     {"calculated", texts.calculated},
                     {"difference", texts.difference},
                     {"expanded_uncertainty", texts.expanded}}}};
        // The difference is the as-found value minus the reference: 10.02 found at a reference of
        // 10 gives about +0.02. Points without an as-found value get null for the whole group.
        point["as_found"] = p.asFound ? Json{{"value", Exact(*p.asFound)},
                                             {"difference", Exact(*p.asFound - p.reference)},
                                             {"printed", texts.asFound},
                                             {"printed_difference", texts.asFoundDifference}}
                                      : Json(nullptr);
        // The bound check covers a conformity vector that is empty or shorter than the points; the
        // points beyond it get null.
        point["conformity"] = i < certificate.conformity.size()
                                  ? Json(ConformityName(certificate.conformity[i]))
                                  : Json(nullptr);
        points.push_back(std::move(point));
    }
    return points;
}

// The coefficients and the correlation matrix are built first, as arrays, and then placed in the
// object literal with the statistics, the uncertainty and the points.
Json ResultsJson(const Certificate& certificate) {
    const CertificateResults& r = certificate.results;
    Json coefficients = Json::array();
    for (const CertificateCoefficient& c : r.coefficients)
        coefficients.push_back({{"power", c.power},
                                {"value", Exact(c.value)},
                                {"standard_uncertainty", Exact(c.standardUncertainty)}});
    Json correlation = Json::array();
    // Each row becomes an array of its own, so the matrix is an array of arrays with the rows in
    // their stored order.
    for (const auto& row : r.correlation) {
        Json values = Json::array();
        for (const long double v : row) values.push_back(Exact(v));
        correlation.push_back(std::move(values));
    }
    // The library reads a braced list as an object when each element is a pair that starts with a
    // string, else as an array. That is why "raw_range", whose two elements are Exact objects,
    // comes out as [min, max]. In "consistency", a check that was not made gives checked false and
    // consistent null, while a failed one gives true and false.
    return Json{
        {"method", r.method},
        {"order", r.order},
        {"order_reason", r.orderReason},
        {"offset", r.offset},
        {"raw_range", {Exact(r.rawMin), Exact(r.rawMax)}},
        {"coefficients", coefficients},
        {"correlation", correlation},
        {"statistics",
         {{"n", r.n},
          {"nu", r.nu},
          {"s", Exact(r.s)},
          {"rss", Exact(r.rss)},
          {"r_squared", Exact(r.rSquared)},
          {"max_abs_difference", Exact(r.maxAbsDifference)},
          {"chi_squared", Exact(r.chiSquared)},
          {"p_value", Exact(r.pValue)}}},
        {"uncertainties_given", r.uncertaintiesGiven},
        {"u_reading", Exact(r.uReading)},
        {"uncertainty",
         {{"k", Exact(r.k)},
          {"coverage_probability", Exact(r.coverageProbability)},
          {"nu_effective_min", r.nuEffectiveMin ? Json(*r.nuEffectiveMin) : Json(nullptr)},
          {"reference_standard_part", Exact(r.standardPart)},
          {"statement", UncertaintyStatement(certificate)}}},
        {"consistency",
         {{"checked", r.consistent.has_value()},
          {"consistent", r.consistent ? Json(*r.consistent) : Json(nullptr)},
          {"text", r.consistencyText},
          {"override", Nullable(certificate.data.consistencyOverride)}}},
        {"points", PointsJson(certificate)},
    };
}

}  // namespace

// Expects a certificate whose required fields are filled: customer name, item description, serial
// number, calibration date, the standard's name, certificate, U and k, and the signatory's name
// and function are dereferenced without a test. The fields that may be absent go through Nullable,
// ConditionJson or a test of their own. A field that becomes optional must move to that second
// group.
nlohmann::ordered_json CertificateJson(const Certificate& c) {
    const CertificateData& d = c.data;
    Json accreditation = nullptr;
    // The mark decides: with an empty mark the whole group is null, even if a number is set. A
    // mark without a number keeps the group and gives a null number.
    if (!c.lab.accreditationMark.empty())
        accreditation =
            Json{{"mark", c.lab.accreditationMark},
                 {"number", c.lab.accreditationNumber.empty() ? Json(nullptr)
                                                              : Json(c.lab.accreditationNumber)}};
    Json conformity = nullptr;
    // Without a tolerance the "conformity" key is null; the laboratory's decision rule is still
    // written under "laboratory".
    if (d.tolerance)
        conformity = Json{{"tolerance", Exact(*d.tolerance)},
                          {"decision_rule", c.lab.decisionRule},
                          {"applied", DecisionText(c)}};
    // ordered_json keeps the keys in the order they are inserted, so the order of this literal is
    // the order in the written document. Under "input", an empty uncertainties hash turns that
    // whole entry into null, whatever its name holds.
    return Json{
        {"schema", kCertificateSchema},
        {"number", c.number},
        {"amends",
         d.amends ? Json{{"replaces", *d.amends}, {"reason", *d.amendmentReason}} : Json(nullptr)},
        {"laboratory",
         {{"name", c.lab.name},
          {"address", c.lab.address},
          {"accreditation", accreditation},
          {"traceability", c.lab.traceability},
          {"method", c.lab.method},
          {"decision_rule", c.lab.decisionRule}}},
        {"customer", {{"name", *d.customerName}, {"address", d.customerAddress}}},
        {"item",
         {{"description", *d.itemDescription},
          {"sensor", Nullable(d.itemSensor)},
          {"manufacturer", Nullable(d.manufacturer)},
          {"type", Nullable(d.type)},
          {"serial_number", *d.serialNumber}}},
        {"dates",
         {{"receipt", Nullable(d.receiptDate)},
          {"calibration", *d.calibrationDate},
          {"issue", c.issueDate}}},
        {"conditions",
         {{"temperature", ConditionJson(d.temperature)}, {"humidity", ConditionJson(d.humidity)}}},
        {"reference_standard",
         {{"name", *d.standardName},
          {"certificate", *d.standardCertificate},
          {"due", Nullable(d.standardDue)},
          {"uncertainty", {{"expanded", Exact(*d.standardExpanded)}, {"k", Exact(*d.standardK)}}}}},
        {"units", {{"raw", Nullable(d.rawUnit)}, {"reference", Nullable(d.referenceUnit)}}},
        {"input",
         {{"name", c.inputName},
          {"sha256", c.inputSha256},
          {"calculated_text_sha256", Nullable(c.calculatedSha256)},
          {"uncertainties",
           c.uncertaintiesSha256.empty()
               ? Json(nullptr)
               : Json{{"name", c.uncertaintiesName}, {"sha256", c.uncertaintiesSha256}}}}},
        {"results", ResultsJson(c)},
        {"conformity", conformity},
        {"signatory", {{"name", *d.signatoryName}, {"function", *d.signatoryFunction}}},
        {"remarks", d.remarks},
        {"software", c.software},
    };
}

std::string CertificateJsonText(const Certificate& certificate) {
    // Indented by two blanks, with non-ASCII characters left as UTF-8 and not escaped. The replace
    // handler puts U+FFFD in place of invalid UTF-8, where the default handler would throw and no
    // document would be written. dump ends without a line break, so one is added.
    return CertificateJson(certificate)
               .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
           "\n";
}

}  // namespace vemtra
