// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The laboratory's own part of every certificate, from a small JSON file the user names (the
// program keeps no settings between runs). Fields (docs/formats.md, "Lab profile"):
//   laboratory.name, laboratory.address (a text or a list of lines)     required
//   laboratory.accreditation.mark, laboratory.accreditation.number       optional
//   traceability, method, decision_rule                                  required texts
//   certificate_number.pattern (certificate_number.h), certificate_number.counter  required
// Unknown members are ignored, so a profile may carry notes of its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

struct LabProfile {
    std::string name;
    std::vector<std::string> address;
    std::string accreditationMark;    // empty when not accredited
    std::string accreditationNumber;  // empty when not given
    std::string traceability;
    std::string method;
    std::string decisionRule;
    std::string numberPattern;
    // The counter file's path as written: a relative one is taken from the folder the
    // certificate is written to (CounterPath).
    std::string counter;
};

struct ParsedLabProfile {
    std::optional<LabProfile> profile;
    std::vector<std::string> refusals;  // every problem found, each naming its field
};

ParsedLabProfile ParseLabProfile(std::string_view json);

// The counter file for a certificate written into outputFolder ("" for the current folder).
std::string CounterPath(const LabProfile& profile, const std::string& outputFolder);

}  // namespace vemtra
