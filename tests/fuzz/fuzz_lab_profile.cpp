// SPDX-License-Identifier: GPL-3.0-or-later
// A lab profile on any bytes. Properties: parsing never throws; a profile or refusals, never
// both and never neither; every refusal names the lab profile; a profile's required texts are
// not empty and its number pattern gives distinct texts for distinct numbers.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/certificate/certificate_number.h"
#include "core/certificate/lab_profile.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vemtra::ParsedLabProfile parsed = vemtra::ParseLabProfile(bytes);
    const std::string context = "input " + vemtra::fuzz::Shown(bytes.substr(0, 200));
    FUZZ_CHECK(parsed.profile.has_value() == parsed.refusals.empty(), context + " outcome");
    for (const std::string& refusal : parsed.refusals)
        FUZZ_CHECK(refusal.starts_with("lab profile: "), context + " refusal " + refusal);
    if (!parsed.profile) return 0;
    const vemtra::LabProfile& p = *parsed.profile;
    FUZZ_CHECK(!p.name.empty() && !p.address.empty() && !p.traceability.empty() &&
                   !p.method.empty() && !p.decisionRule.empty() && !p.counter.empty(),
               context + " an empty required text");
    FUZZ_CHECK(vemtra::CheckNumberPattern(p.numberPattern).empty(), context + " pattern");
    FUZZ_CHECK(vemtra::FormatCertificateNumber(p.numberPattern, 2026, 7) !=
                   vemtra::FormatCertificateNumber(p.numberPattern, 2026, 70),
               context + " two numbers, one text");
    return 0;
}
