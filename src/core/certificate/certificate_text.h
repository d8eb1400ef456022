// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts a certificate prints for its numbers, shared by the PDF and the JSON twin so both
// say the same: U to two significant digits, each value rounded to the same decimal place.
#include <string>

#include "core/certificate/certificate.h"

namespace vemtra {

struct PointTexts {
    std::string raw, reference;              // as typed (the shortest text of the value read)
    std::string calculated, difference;      // rounded to U's last digit
    std::string expanded;                    // U, two significant digits
    std::string asFound, asFoundDifference;  // empty without a previous polynomial
};
PointTexts PointTextsOf(const CertificatePoint& point);

// "23.0 +/- 0.5 °C"
std::string ConditionText(const Condition& condition);

// "U = 0.02 °C (k = 2)": the reference standard's uncertainty as its certificate states it.
std::string StandardUncertaintyText(const Certificate& certificate);

// The uncertainty statement: what U holds, k and its coverage probability.
std::string UncertaintyStatement(const Certificate& certificate);

// How pass and fail were decided (with a tolerance), beside the profile's decision rule.
std::string DecisionText(const Certificate& certificate);

// " °C" or "" when no unit was given.
std::string UnitSuffix(const std::optional<std::string>& unit);

}  // namespace vemtra
