// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate.h"

#include <cmath>
#include <memory>

#include "core/calculation_run.h"
#include "core/certificate/sha256.h"
#include "core/fit_evidence.h"
#include "core/known_uncertainty.h"
#include "core/number_format.h"
#include "core/platform_error.h"
#include "core/quantity_units.h"
#include "core/version.h"

namespace vemtra {

const char* ConformityName(Conformity conformity) {
    switch (conformity) {
        case Conformity::Pass:
            return "pass";
        case Conformity::Fail:
            return "fail";
        case Conformity::Undecided:
            break;
    }
    return "undecided";
}

std::vector<std::string> MissingFields(const CertificateData& data) {
    std::vector<std::string> missing;
    auto need = [&missing](bool present, const char* name) {
        if (!present) missing.push_back(name);
    };
    need(data.customerName.has_value(), "customer.name");
    need(data.itemDescription.has_value(), "item.description");
    need(data.serialNumber.has_value(), "item.serial_number");
    need(data.calibrationDate.has_value(), "dates.calibration");
    need(data.temperature.has_value(), "conditions.temperature");
    need(data.standardName.has_value(), "reference_standard.name");
    need(data.standardCertificate.has_value(), "reference_standard.certificate");
    need(data.standardExpanded.has_value() && data.standardK.has_value(),
         "reference_standard.uncertainty");
    need(data.signatoryName.has_value(), "signatory.name");
    need(data.signatoryFunction.has_value(), "signatory.function");
    return missing;
}

namespace {

// The results with the points' known uncertainties, their common part the reference standard's
// u; a refusal in results.refusal.
CertificateResults KnownResults(const CertificateSource& source, long double standardU) {
    const CertificateUncertainties& known = *source.known;
    CertificateResults refused;
    const long double common = known.given.common;
    // The standard's part is carried once: a different common part would count it twice.
    if (common != 0 && std::fabs(common - standardU) > 1e-9L * standardU) {
        refused.refusal =
            "the common part of u(y) given (" + SignificantText(common, 10) +
            ") is not the reference standard's standard uncertainty U/k (" +
            SignificantText(standardU, 10) +
            "), which the certificate carries as that common part: give it as none or as U/k";
        return refused;
    }
    if (!known.given.GivesReference()) {
        refused.refusal = "the known uncertainties give no u(y) of the reference values";
        return refused;
    }
    UncertaintySpec given = known.given;
    given.common = standardU;
    QuantityUnits units;
    units.raw.unit = source.data.rawUnit.value_or("");
    units.reference.unit = source.data.referenceUnit.value_or("");
    try {
        auto fit = std::make_shared<const KnownUncertaintyFit>(
            FitWithKnownUncertainties(source.run->points, source.run->order, given));
        CertificateResults results =
            ResultsFromKnownFit(*source.evidence, *fit, source.run->points, units, known.uReading,
                                known.coverage, source.data.previousCoefficients);
        results.known = std::move(fit);
        return results;
    } catch (const PlatformError& error) {
        refused.refusal = "no weighted fit: " + std::string(error.what());
        return refused;
    }
}

}  // namespace

AssembledCertificate AssembleCertificate(const CertificateSource& source) {
    AssembledCertificate assembled;
    std::vector<std::string>& refusals = assembled.refusals;
    if (!source.report || !source.run || !source.evidence) {
        refusals.push_back("no certificate from an input that did not give a report: " +
                           (source.runProblem.empty() ? std::string("the run ended without one")
                                                      : source.runProblem));
        return assembled;
    }
    for (const std::string& field : MissingFields(source.data)) {
        std::string refusal = "the mandatory field \"" + field + "\" is missing";
        if (field == "reference_standard.uncertainty")
            refusal +=
                " (U and k of the reference standard: no uncertainty can be stated "
                "without it)";
        refusals.push_back(refusal);
    }
    for (const std::string& note : source.data.notes) refusals.push_back("note: " + note);
    const bool haveStandard = source.data.standardExpanded && source.data.standardK;
    const long double standardU =
        haveStandard ? *source.data.standardExpanded / *source.data.standardK : 0;
    CertificateResults results =
        source.known ? (haveStandard ? KnownResults(source, standardU) : CertificateResults{})
                     : ResultsFromEvidence(*source.evidence, source.run->points, standardU,
                                           source.data.previousCoefficients);
    if (!results.refusal.empty()) refusals.push_back("no certificate: " + results.refusal);
    if (results.consistent == false && !source.data.consistencyOverride)
        refusals.push_back("the consistency check failed (" + results.consistencyText +
                           "); only the signatory's explicit override "
                           "(consistency_override.reason) lets a certificate be issued");
    // Notes alone refuse nothing: they explain a missing field.
    bool refused = false;
    for (const std::string& refusal : refusals)
        if (!refusal.starts_with("note: ")) refused = true;
    if (refused) return assembled;
    refusals.clear();

    Certificate certificate;
    certificate.lab = *source.lab;
    certificate.data = source.data;
    certificate.results = std::move(results);
    // The override is the signatory's word on a failed check: with none failed it says nothing.
    if (certificate.results.consistent != false) certificate.data.consistencyOverride.reset();
    if (const std::optional<long double> t = source.data.tolerance) {
        for (const CertificatePoint& point : certificate.results.points) {
            const long double d = std::fabs(point.difference);
            certificate.conformity.push_back(d + point.expanded <= *t  ? Conformity::Pass
                                             : d - point.expanded > *t ? Conformity::Fail
                                                                       : Conformity::Undecided);
        }
    }
    certificate.inputName = source.inputName;
    certificate.inputSha256 = Sha256Hex(source.inputBytes);
    if (source.calculatedBytes) certificate.calculatedSha256 = Sha256Hex(*source.calculatedBytes);
    if (source.known && !source.known->fileSha256.empty()) {
        certificate.uncertaintiesName = source.known->fileName;
        certificate.uncertaintiesSha256 = source.known->fileSha256;
    }
    certificate.software = "vemtra " VEMTRA_VERSION;
    assembled.certificate = std::move(certificate);
    return assembled;
}

}  // namespace vemtra
