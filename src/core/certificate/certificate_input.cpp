// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/certificate/certificate_input.h"

#include <new>

#include "core/compact_document.h"
#include "core/document_file.h"
#include "core/input_document.h"
#include "core/platform_error.h"

namespace vemtra {

namespace {

// Runs input.calculatedBytes (or the file's bytes when there are none) and computes the
// evidence; input.problem says why there is no report or no evidence.
void RunCalculatedText(CertificateInput& input, int order, bool offset) {
    try {
        const std::string& text = input.calculatedBytes ? *input.calculatedBytes : input.bytes;
        const DocumentText document = SplitDocumentText(text);
        // The views serve this call alone; the fields read from them are strings that
        // commentFields owns.
        std::vector<std::string_view> lines(document.lines.begin(), document.lines.end());
        // Read before the run, so the item's fields are there even when the run then ends in an
        // input error.
        input.commentFields = ReadCommentFields(lines);
        input.run = RunDocument(CompactDocument::FromBytes(text), order, offset, nullptr, 1);
    } catch (const PlatformError& error) {
        input.run.error = error.what();
        input.problem = "the input could not be read: " + std::string(error.what());
        return;
    } catch (const std::bad_alloc&) {
        input.problem = kOutOfMemory;
        return;
    }
    // Only a report goes on to the evidence. An input error quotes its first message if there is
    // one; other outcomes quote run.error.
    switch (input.run.outcome) {
        case Outcome::Report:
            break;
        case Outcome::InputError:
            input.problem =
                "the input has an error" +
                (input.run.messages.empty() ? std::string() : ": " + input.run.messages.front());
            return;
        default:
            input.problem = "the run stopped: " + input.run.error;
            return;
    }
    try {
        // A failure here keeps the run but leaves evidence empty and problem set, so SourceOf will
        // not offer a report.
        input.evidence = ComputeEvidence(input.run.result);
    } catch (const PlatformError& error) {
        input.problem = "no fit evidence: " + std::string(error.what());
    }
}

}  // namespace

// Keeps the bytes as given and puts a converted text beside them, never in their place. A failed
// conversion returns with problem set and without a run.
CertificateInput CertificateInputOf(std::string bytes, const std::string& name, int order,
                                    bool offset) {
    CertificateInput input;
    input.bytes = std::move(bytes);
    if (IsInFileName(name)) {
        try {
            DocumentText text = SplitDocumentText(input.bytes);
            int replaced = 0;
            ConvertInDocument(text, replaced);
            // Stored only if something was replaced, so an absent calculatedBytes means that the
            // bytes themselves were calculated.
            if (replaced > 0) input.calculatedBytes = DocumentFileBytes(text);
        } catch (const PlatformError& error) {
            input.problem = "the input could not be read: " + std::string(error.what());
            return input;
        } catch (const std::bad_alloc&) {
            input.problem = kOutOfMemory;
            return input;
        }
    }
    RunCalculatedText(input, order, offset);
    return input;
}

// Three cases: text equal to the file is kept once, as bytes; text that differs goes into
// calculatedBytes beside the file's bytes; text without a file becomes bytes itself.
CertificateInput CertificateInputOfText(std::optional<std::string> fileBytes,
                                        std::string calculatedText, int order, bool offset) {
    CertificateInput input;
    if (fileBytes && *fileBytes == calculatedText) {
        input.bytes = std::move(calculatedText);
    } else {
        // calculatedText is copied, not moved, when there is no file. Moving out of *fileBytes
        // leaves the optional engaged, so the test on the next line still holds.
        input.bytes = fileBytes ? std::move(*fileBytes) : calculatedText;
        if (fileBytes) input.calculatedBytes = std::move(calculatedText);
    }
    RunCalculatedText(input, order, offset);
    return input;
}

// A read failure comes back as problem, with no run. The path doubles as the name that decides the
// conversion.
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

// The result points into input and lab, so both must outlive it. The run pointer is set even when
// report is false and does not by itself mean there is a result to print.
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
