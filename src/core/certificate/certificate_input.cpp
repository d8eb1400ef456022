// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_input.h"

#include <new>

#include "core/compact_document.h"
#include "core/document_file.h"
#include "core/input_document.h"
#include "core/platform_error.h"

namespace vemtra {

CertificateInput CertificateInputOf(std::string bytes, const std::string& name, int order,
                                    bool offset) {
    CertificateInput input;
    input.bytes = std::move(bytes);
    try {
        DocumentText text = SplitDocumentText(input.bytes);
        if (IsInFileName(name)) {
            int replaced = 0;
            ConvertInDocument(text, replaced);
            if (replaced > 0) input.calculatedBytes = DocumentFileBytes(text);
        }
        std::vector<std::string_view> lines(text.lines.begin(), text.lines.end());
        input.commentFields = ReadCommentFields(lines);
        const CompactDocument document = CompactDocument::FromBytes(
            input.calculatedBytes ? *input.calculatedBytes : input.bytes);
        input.run = RunDocument(document, order, offset, nullptr, 1);
    } catch (const PlatformError& error) {
        input.run.error = error.what();
        input.problem = "the input could not be read: " + std::string(error.what());
        return input;
    } catch (const std::bad_alloc&) {
        input.problem = kOutOfMemory;
        return input;
    }
    switch (input.run.outcome) {
        case Outcome::Report:
            break;
        case Outcome::InputError:
            input.problem =
                "the input has an error" +
                (input.run.messages.empty() ? std::string() : ": " + input.run.messages.front());
            return input;
        default:
            input.problem = "the run stopped: " + input.run.error;
            return input;
    }
    try {
        input.evidence = ComputeEvidence(input.run.result);
    } catch (const PlatformError& error) {
        input.problem = "no fit evidence: " + std::string(error.what());
    }
    return input;
}

CertificateInput ReadCertificateInput(const std::string& path, int order, bool offset,
                                      InputKind kind) {
    std::string bytes;
    try {
        bytes = kind == InputKind::RegularFile ? ReadRegularInputFile(path) : ReadInputFile(path);
    } catch (const PlatformError& error) {
        CertificateInput input;
        input.problem = error.what();
        return input;
    }
    return CertificateInputOf(std::move(bytes), path, order, offset);
}

CertificateSource SourceOf(const CertificateInput& input, const LabProfile& lab,
                           const CertificateData& data, const std::string& inputName) {
    CertificateSource source;
    source.lab = &lab;
    source.data = MergeCertificateData(data, input.commentFields);
    source.inputName = inputName;
    source.inputBytes = input.bytes;
    source.calculatedBytes = input.calculatedBytes;
    source.report = input.problem.empty() && input.evidence.has_value();
    source.runProblem = input.problem;
    source.run = &input.run.result;
    source.evidence = input.evidence ? &*input.evidence : nullptr;
    return source;
}

}  // namespace vemtra
