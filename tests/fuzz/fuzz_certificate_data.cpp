// SPDX-License-Identifier: GPL-3.0-or-later
// Certificate data on any bytes. Properties: parsing never throws; data or refusals, never
// both and never neither; every refusal names the certificate data; every date read is a valid
// ISO 8601 date; uncertainties, k and the tolerance are finite and above 0; the standard's U
// comes with its k; the previous polynomial holds 0 to 6 finite coefficients.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "certificate_checks.h"
#include "core/certificate/certificate_data.h"
#include "fuzz_check.h"

using vemtra::fuzz::Positive;
using vemtra::fuzz::ValidDate;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vemtra::ParsedCertificateData parsed = vemtra::ParseCertificateData(bytes);
    const std::string context = "input " + vemtra::fuzz::Shown(bytes.substr(0, 200));
    FUZZ_CHECK(parsed.data.has_value() == parsed.refusals.empty(), context + " outcome");
    for (const std::string& refusal : parsed.refusals)
        FUZZ_CHECK(refusal.starts_with("certificate data: "), context + " refusal " + refusal);
    if (!parsed.data) return 0;
    const vemtra::CertificateData& d = *parsed.data;
    FUZZ_CHECK(ValidDate(d.receiptDate) && ValidDate(d.calibrationDate) && ValidDate(d.standardDue),
               context + " date");
    FUZZ_CHECK(Positive(d.standardExpanded) && Positive(d.standardK) && Positive(d.tolerance),
               context + " a value at or below 0");
    FUZZ_CHECK(d.standardExpanded.has_value() == d.standardK.has_value(), context + " U and k");
    for (const auto& condition : {d.temperature, d.humidity})
        FUZZ_CHECK(!condition ||
                       (std::isfinite(condition->value) && std::isfinite(condition->uncertainty) &&
                        condition->uncertainty > 0 && !condition->unit.empty()),
                   context + " condition");
    FUZZ_CHECK(d.previousCoefficients.size() <= 6, context + " previous polynomial");
    for (const long double c : d.previousCoefficients)
        FUZZ_CHECK(std::isfinite(c), context + " previous coefficient");
    FUZZ_CHECK(d.amends.has_value() == d.amendmentReason.has_value(), context + " amendment");
    return 0;
}
