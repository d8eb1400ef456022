// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_text.h"

#include "core/number_format.h"
#include "core/value_uncertainty.h"

namespace vemtra {

// Turns a certificate's computed numbers into the strings and sentences it prints. PointTextsOf
// handles one point and lets that point's U decide how far its other results are rounded. The
// remaining functions build sentences from the certificate's results, its data and the
// laboratory's decision rule, and share UnitSuffix so that a number without a unit ends without a
// trailing space. Nothing here changes the certificate or keeps state, so the calls may come in
// any order.
std::string UnitSuffix(const std::optional<std::string>& unit) {
    return unit ? " " + *unit : std::string();
}

PointTexts PointTextsOf(const CertificatePoint& point) {
    PointTexts texts;
    texts.raw = RoundTripText(point.raw);
    texts.reference = RoundTripText(point.reference);
    // One call yields both the value and U, rounded together: 20.0134 with U = 0.0213 becomes
    // 20.013 and 0.021. The calls below therefore take only the value.
    const RoundedValue calculated = RoundToUncertainty(point.calculated, point.expanded);
    texts.calculated = calculated.value;
    texts.expanded = calculated.uncertainty;
    // Rounded from the unrounded difference, not from the texts above, so subtracting the printed
    // numbers can disagree in the last digit.
    texts.difference = RoundToUncertainty(point.difference, point.expanded).value;
    if (point.asFound) {
        texts.asFound = RoundToUncertainty(*point.asFound, point.expanded).value;
        texts.asFoundDifference =
            RoundToUncertainty(*point.asFound - point.reference, point.expanded).value;
    }
    return texts;
}

std::string ConditionText(const Condition& condition) {
    return SignificantText(condition.value, 10) + " \u00b1 " +
           SignificantText(condition.uncertainty, 2) + " " + condition.unit;
}

// Both optionals are dereferenced unchecked, so the expanded uncertainty and its k must be set
// before this or UncertaintyStatement is called.
std::string StandardUncertaintyText(const Certificate& certificate) {
    return "U = " + SignificantText(*certificate.data.standardExpanded, 10) +
           UnitSuffix(certificate.data.referenceUnit) +
           " (k = " + SignificantText(*certificate.data.standardK, 6) + ")";
}

std::string UncertaintyStatement(const Certificate& certificate) {
    const CertificateResults& r = certificate.results;
    const std::string unit = UnitSuffix(certificate.data.referenceUnit);
    const std::string nu = r.nuEffectiveMin ? "at least " + std::to_string(*r.nuEffectiveMin)
                                            : std::string("infinite");
    const std::string terms =
        r.chiSquared
            ? "the uncertainty of the fitted curve from the known uncertainties of the points" +
                  (r.uReading > 0
                       ? ", that of a new reading (u = " + SignificantText(r.uReading, 6) +
                             UnitSuffix(certificate.data.rawUnit) +
                             " of the raw reading, times the curve's slope)"
                       : std::string())
            : "the uncertainty of the fitted curve, the scatter of the calibration points about "
              "it (s, nu = " +
                  std::to_string(r.nu) + ")";
    // The probability is held as a fraction, hence the factor 100: 0.9545 prints as 95 %.
    return "The expanded uncertainty U stated for each point is the standard uncertainty of a "
           "reading calibrated there, multiplied by the coverage factor k = " +
           SignificantText(r.k, 6) + "; with " + nu +
           " effective degrees of freedom this corresponds to a coverage probability of about " +
           SignificantText(100 * r.coverageProbability, 2) +
           " %. The standard uncertainty combines " + terms +
           " and, in full at every point, the reference standard's standard uncertainty " +
           SignificantText(r.standardPart, 6) + unit + " (" + StandardUncertaintyText(certificate) +
           "). U is rounded to two significant digits (GUM 7.2.6), each value to the same "
           "decimal place. The results apply to the item as calibrated.";
}

std::string DecisionText(const Certificate& certificate) {
    if (!certificate.data.tolerance) return {};
    const std::string t = SignificantText(*certificate.data.tolerance, 10) +
                          UnitSuffix(certificate.data.referenceUnit);
    // With tolerance 0.05 and U = 0.02, a difference of 0.03 passes (0.05 is not above the limit),
    // 0.06 is undecided (0.08 and 0.04) and 0.08 fails (0.06). This only words the rule, so the
    // code that judges the points must use the same comparisons.
    return "Decision rule: " + certificate.lab.decisionRule + " Applied with the tolerance " + t +
           ": a point passes when |difference| + U \u2264 " + t +
           ", fails when |difference| - U > " + t + ", and is undecided otherwise.";
}

}  // namespace vemtra
