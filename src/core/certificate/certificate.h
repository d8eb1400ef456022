// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A calibration certificate's content: the lab profile, the calibration's data, the results
// and what ties them to the input (its SHA-256). Put together here, with every refusal named;
// printed by the PDF adapter (app/certificate_pdf.h) from the lines of certificate_layout.h,
// and written as its JSON twin (certificate_json.h).
#include <optional>
#include <string>
#include <vector>

#include "core/certificate/certificate_data.h"
#include "core/certificate/certificate_results.h"
#include "core/certificate/lab_profile.h"
#include "core/reading_budget.h"
#include "core/uncertainty_model.h"

namespace vemtra {

struct FitEvidence;
struct RunResult;

enum class Conformity { Pass, Fail, Undecided };
const char* ConformityName(Conformity conformity);  // "pass", "fail", "undecided"

struct Certificate {
    std::string number;     // filled when the number is taken, after every check
    std::string issueDate;  // ISO 8601
    LabProfile lab;
    CertificateData data;  // every mandatory field present
    CertificateResults results;
    // Per point, with a tolerance: |d| + U <= T passes, |d| - U > T fails, else undecided.
    std::vector<Conformity> conformity;
    std::string inputName;
    std::string inputSha256;
    std::optional<std::string> calculatedSha256;  // when the text calculated is not the file's
    std::string uncertaintiesName, uncertaintiesSha256;  // the file of u(y); empty: none
    std::string software;                                // "vemtra 1.2.3"
    long double standardUncertainty() const { return *data.standardExpanded / *data.standardK; }
};

// The points' known uncertainties (the window's applied Uncertainties, or the command's
// --u-ref... options): the fit is then the weighted one, its consistency is checked, and U at a
// point is the budget of a reading there. The reference standard's u is that budget's common
// part, so given.common must be zero or equal to it (it is never counted twice).
struct CertificateUncertainties {
    UncertaintySpec given;     // given.GivesReference() holds
    long double uReading = 0;  // u of a new reading, in the raw unit
    CoverageRule coverage = CoverageRule::K2;
    // The file u(y) came from, when one did: its name and the SHA-256 of its bytes, printed.
    std::string fileName, fileSha256;
};

struct CertificateSource {
    const LabProfile* lab = nullptr;
    CertificateData data;  // the data file's and the comment lines' merged
    std::string inputName;
    std::string inputBytes;                      // the file as read: its hash is printed
    std::optional<std::string> calculatedBytes;  // the text calculated, when not the file's
    bool report = false;                         // the run ended with its report
    std::string runProblem;  // why not ("the input has an error in line 12", ...)
    const RunResult* run = nullptr;
    const FitEvidence* evidence = nullptr;
    std::optional<CertificateUncertainties> known;  // none: U from the scatter of the points
};

struct AssembledCertificate {
    std::optional<Certificate> certificate;
    std::vector<std::string> refusals;  // each names what is missing or wrong
};

// Everything but the number (taken after, so a refusal costs none) and the issue date.
AssembledCertificate AssembleCertificate(const CertificateSource& source);

// The mandatory fields data lacks, by the names the data file uses ("customer.name", ...).
std::vector<std::string> MissingFields(const CertificateData& data);

}  // namespace vemtra
