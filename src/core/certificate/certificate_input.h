// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One input made ready for a certificate: its bytes read once (the hash and the run see the
// same bytes), the text calculated (an .IN file's header converted, as Open does), the run as
// a freshly started window makes it, its evidence and the fields its comment lines give.
#include <optional>
#include <string>

#include "core/certificate/certificate.h"
#include "core/fit_evidence.h"
#include "core/input_run.h"

namespace vemtra {

struct CertificateInput {
    std::string bytes;
    std::optional<std::string> calculatedBytes;  // when the text calculated is not the file's
    InputRun run;
    std::optional<FitEvidence> evidence;
    CertificateData commentFields;
    std::string problem;  // why there is no report or no evidence; empty when both are there
};

// kind: the production line reads regular files only. Never throws for the input's faults.
CertificateInput ReadCertificateInput(const std::string& path, int order, bool offset,
                                      InputKind kind = InputKind::Any);

// The same from bytes in memory (the window's text, or a test's): name decides the IN
// conversion.
CertificateInput CertificateInputOf(std::string bytes, const std::string& name, int order,
                                    bool offset);

// The window's input: the file's bytes as they are now (none for a text never saved) and the
// text its last run calculated, run again here; the text's hash is printed too when it is not
// the file's.
CertificateInput CertificateInputOfText(std::optional<std::string> fileBytes,
                                        std::string calculatedText, int order, bool offset);

// The source for AssembleCertificate: data (the data file's, may be empty) under the comment
// lines' fields, which win since they belong to this very item.
CertificateSource SourceOf(const CertificateInput& input, const LabProfile& lab,
                           const CertificateData& data, const std::string& inputName);

}  // namespace vemtra
