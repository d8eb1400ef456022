// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate dialog's fields on any typed text: each NUL-separated piece is an edit, its
// first byte choosing the field. Properties: putting edits in never throws; every refusal
// names a field (or the amendment); without refusals every date is valid ISO 8601, every
// number finite, U, k and the tolerance above 0, a condition whole, the previous polynomial 1
// to 6 coefficients (or none); and the fields shown read back to the same data.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "certificate_checks.h"
#include "core/certificate/certificate_fields.h"
#include "fuzz_check.h"

using vemtra::fuzz::Positive;
using vemtra::fuzz::ValidDate;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto& fields = vemtra::CertificateFields();
    std::map<std::string, std::string> edits;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        const std::string_view piece = bytes.substr(start, end - start);
        if (!piece.empty())
            edits[fields[static_cast<unsigned char>(piece[0]) % fields.size()].key] =
                std::string(piece.substr(1));
        start = end + 1;
    }
    const std::string context = "input " + vemtra::fuzz::Shown(bytes.substr(0, 200));
    const vemtra::DialogData out = vemtra::ApplyEdits({}, edits);
    for (const std::string& refusal : out.refusals)
        FUZZ_CHECK(refusal.starts_with("\""), context + " refusal " + refusal);
    if (!out.refusals.empty()) return 0;
    const vemtra::CertificateData& d = out.data;
    FUZZ_CHECK(ValidDate(d.receiptDate) && ValidDate(d.calibrationDate) && ValidDate(d.standardDue),
               context + " date");
    FUZZ_CHECK(Positive(d.standardExpanded) && Positive(d.standardK) && Positive(d.tolerance),
               context + " a value at or below 0");
    for (const auto& condition : {d.temperature, d.humidity})
        FUZZ_CHECK(
            !condition || (std::isfinite(condition->value) && condition->uncertainty > 0 &&
                           std::isfinite(condition->uncertainty) && !condition->unit.empty()),
            context + " condition");
    FUZZ_CHECK(d.previousCoefficients.size() <= 6, context + " previous polynomial");
    for (const long double c : d.previousCoefficients)
        FUZZ_CHECK(std::isfinite(c), context + " previous coefficient");
    FUZZ_CHECK(d.amends.has_value() == d.amendmentReason.has_value(), context + " amendment");
    std::map<std::string, std::string> shown;
    for (const vemtra::CertificateField& field : fields)
        shown[field.key] = vemtra::FieldText(d, field.key);
    const vemtra::DialogData back = vemtra::ApplyEdits({}, shown);
    FUZZ_CHECK(back.refusals.empty(), context + " shown fields refused: " +
                                          (back.refusals.empty() ? "" : back.refusals[0]));
    for (const vemtra::CertificateField& field : fields)
        FUZZ_CHECK(vemtra::FieldText(back.data, field.key) == shown[field.key],
                   context + " field " + field.key + " read back differently");
    return 0;
}
