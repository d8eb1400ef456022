// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/lab_profile.h"

#include "core/certificate/certificate_number.h"
#include "core/certificate/json_fields.h"

namespace vemtra {

// Builds a laboratory profile from JSON text, or returns the full list of reasons why it cannot.
// One JsonFields object collects the refusals of every step, so reading goes on after a bad field
// and the user sees all problems at once; only a document that fails to parse ends it early.
// CounterPath later joins the profile's counter path to the output folder.
ParsedLabProfile ParseLabProfile(std::string_view json) {
    JsonFields fields("lab profile");
    ParsedLabProfile parsed;
    const std::optional<nlohmann::json> document = fields.Parse(json);
    if (!document) {
        parsed.refusals = fields.refusals();
        return parsed;
    }
    const nlohmann::json& d = *document;
    LabProfile profile;
    // Find treats a parent of the wrong kind as absent, so without this check "laboratory": 5
    // would be reported only as missing fields.
    for (const char* object : {"laboratory", "laboratory.accreditation", "certificate_number"})
        fields.IsObjectOrAbsent(d, object);
    profile.name = fields.Text(d, "laboratory.name", true).value_or("");
    profile.address = fields.Lines(d, "laboratory.address", true);
    profile.accreditationMark = fields.Text(d, "laboratory.accreditation.mark", false).value_or("");
    profile.accreditationNumber =
        fields.Text(d, "laboratory.accreditation.number", false).value_or("");
    if (!profile.accreditationNumber.empty() && profile.accreditationMark.empty())
        fields.Refuse("\"laboratory.accreditation.number\" is given without its mark");
    profile.traceability = fields.Text(d, "traceability", true).value_or("");
    profile.method = fields.Text(d, "method", true).value_or("");
    profile.decisionRule = fields.Text(d, "decision_rule", true).value_or("");
    if (const auto pattern = fields.Text(d, "certificate_number.pattern", true)) {
        profile.numberPattern = *pattern;
        // An empty answer means the pattern is accepted; otherwise it is the reason, passed on
        // under the field's name.
        if (const std::string problem = CheckNumberPattern(*pattern); !problem.empty())
            fields.Refuse("\"certificate_number.pattern\": " + problem);
    }
    profile.counter = fields.Text(d, "certificate_number.counter", true).value_or("");
    parsed.refusals = fields.refusals();
    // The empty strings put in for missing required fields never get out, because a single refusal
    // withholds the profile.
    if (parsed.refusals.empty()) parsed.profile = std::move(profile);
    return parsed;
}

// "counter.txt" with folder "out" or "out/" gives "out/counter.txt". An absolute path, or an empty
// folder, leaves the path as written.
std::string CounterPath(const LabProfile& profile, const std::string& outputFolder) {
    if (profile.counter.starts_with('/') || outputFolder.empty()) return profile.counter;
    return outputFolder + (outputFolder.ends_with('/') ? "" : "/") + profile.counter;
}

}  // namespace vemtra
