// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/certificate_command.h"

#include <sys/stat.h>

#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/certificate_files.h"
#include "app/certificate_options.h"
#include "app/export_plots_options.h"
#include "app/fit_details/fit_plot_data.h"
#include "app/window_arguments.h"
#include "core/certificate/certificate_input.h"
#include "core/certificate/certificate_number.h"
#include "core/certificate/sha256.h"
#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/exit_status.h"
#include "core/platform_error.h"
#include "core/uncertainty_file.h"

namespace vemtra {
namespace {

void Note(const std::string& message) {
    std::fputs(("vemtra: " + EscapeControls(message) + "\n").c_str(), stderr);
}

// "dir/probe.CID" -> "probe": the production line's file names.
std::string StemOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() || name == "-" ? "stdin" : name;
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

struct Loaded {
    LabProfile profile;
    CertificateData data;
};

// The profile and the data file; their refusals told, false when there were any.
bool LoadFiles(const CertificateOptions& options, Loaded& loaded) {
    bool ok = true;
    const ParsedLabProfile profile = ParseLabProfile(ReadInputFile(options.profile));
    for (const std::string& refusal : profile.refusals) Note(options.profile + ": " + refusal);
    if (profile.profile) loaded.profile = *profile.profile;
    ok = ok && profile.profile.has_value();
    if (!options.data.empty()) {
        const ParsedCertificateData data = ParseCertificateData(ReadInputFile(options.data));
        for (const std::string& refusal : data.refusals) Note(options.data + ": " + refusal);
        if (data.data) loaded.data = *data.data;
        ok = ok && data.data.has_value();
    }
    return ok;
}

// The known uncertainties the options give for input, its uncertainties file read (a platform
// error thrown); none and why when the file does not fit.
std::optional<CertificateUncertainties> KnownUncertaintiesOf(const CertificateOptions& options,
                                                             const std::string& input,
                                                             std::size_t points, bool regularOnly,
                                                             std::string& refusal) {
    CertificateUncertainties known;
    known.given.ref = options.uRef;
    known.given.refRelative = options.uRefRelative;
    known.given.raw = options.uRaw;
    known.given.common = options.uCommon.value_or(0);
    known.uReading = options.uReading.value_or(0);
    known.coverage = options.studentT95 ? CoverageRule::StudentT95 : CoverageRule::K2;
    if (options.uncertainties) {
        const std::string path = UncertaintiesPath(*options.uncertainties, input);
        const std::string bytes = regularOnly ? ReadRegularInputFile(path) : ReadInputFile(path);
        UncertaintyFile file = ParseUncertaintyFile(bytes);
        known.fileName = path;
        known.fileSha256 = Sha256Hex(bytes);
        if (file.error.empty()) file.error = UncertaintyCountError(file.values.size(), points);
        if (!file.error.empty()) {
            refusal = path + ": " + file.error;
            return std::nullopt;
        }
        known.given.perPoint = std::move(file.values);
    }
    return known;
}

// One certificate; the exit status of its input.
int OneCertificate(const std::string& input, const std::string& pdfPath, const Loaded& loaded,
                   const CertificateOptions& options, std::vector<FileId> inputs) {
    const std::string jsonPath = TwinName(pdfPath);
    // Never over a file the certificate is made from, --force or not, and before a number is
    // taken: the twin's ".json" could name the profile or the data file.
    const std::string counter = CounterPath(loaded.profile, FolderOf(pdfPath));
    for (const std::string& path : {counter, counter + ".lock"})
        if (const std::optional<FileId> id = IdOfFile(path)) inputs.push_back(*id);
    std::sort(inputs.begin(), inputs.end());
    for (const std::string& path : {pdfPath, jsonPath}) {
        const std::optional<FileId> id = IdOfFile(path);
        if (id && std::binary_search(inputs.begin(), inputs.end(), *id)) {
            Note(input + ": " + path +
                 " is a file the certificate is made from (an input, the profile, the data, the "
                 "uncertainties or the counter): it is never replaced");
            return kExitInputError;
        }
    }
    if (!options.force) {
        for (const std::string& path : {pdfPath, jsonPath})
            if (Exists(path)) {
                Note(input + ": " + path + " exists; --force replaces it");
                return kExitInputError;
            }
    }
    const CertificateInput read =
        ReadCertificateInput(input, options.order, options.meOffset,
                             options.outputDir.empty() ? InputKind::Any : InputKind::RegularFile);
    if (read.run.outcome == Outcome::Unreadable) {
        Note(read.problem);
        return kExitPlatformError;
    }
    CertificateSource source = SourceOf(read, loaded.profile, loaded.data, input);
    if (options.GivesReference() && read.problem.empty()) {
        std::string refusal;
        source.known = KnownUncertaintiesOf(options, input, read.run.result.points.size(),
                                            !options.outputDir.empty(), refusal);
        if (!source.known) {
            Note(input + ": " + refusal);
            return kExitInputError;
        }
    }
    const AssembledCertificate assembled = AssembleCertificate(source);
    if (!assembled.certificate) {
        for (const std::string& refusal : assembled.refusals) Note(input + ": " + refusal);
        return kExitInputError;
    }
    Certificate certificate = *assembled.certificate;
    if (certificate.data.consistencyOverride)
        Note(input + ": the consistency check failed; issued on the signatory's override");
    TakeCertificateNumber(certificate, pdfPath);
    const CertificateDocuments documents =
        RenderCertificate(certificate, CertificatePlot(read, certificate));
    WriteRules rules;
    rules.atLink = AtLink::Replace;
    rules.replace = options.force;
    rules.inputs = &inputs;
    if (!WriteCertificateFiles(pdfPath, documents, rules)) {
        Note(input + ": " + pdfPath + " or its twin appeared meanwhile and was kept");
        return kExitInputError;
    }
    std::fputs((certificate.number + " " + pdfPath + "\n").c_str(), stdout);
    return kExitReport;
}

}  // namespace

int CertificateOf(const std::vector<std::string_view>& args) {
    const ParsedCertificate parsed = ParseCertificateArguments(args);
    if (parsed.help) {
        std::fputs(kWindowUsageText, stdout);
        return kExitReport;
    }
    if (!parsed.error.empty()) {
        Note(parsed.error);
        std::fputs(kExportPlotsTry, stderr);
        return kExitUsage;
    }
    const CertificateOptions& options = parsed.options;
    Loaded loaded;
    try {
        if (!LoadFiles(options, loaded)) return kExitInputError;
    } catch (const PlatformError& error) {
        Note(error.what());
        return kExitPlatformError;
    }
    if (!options.outputDir.empty() && ::mkdir(options.outputDir.c_str(), 0777) != 0 &&
        errno != EEXIST) {
        Note("Cannot make the folder " + options.outputDir + ": " + std::strerror(errno));
        return kExitPlatformError;
    }
    // Every file the certificates are made from, never written over.
    std::vector<std::string> sources{options.profile};
    if (!options.data.empty()) sources.push_back(options.data);
    for (const std::string& input : options.inputs) {
        sources.push_back(input);
        if (options.uncertainties)
            sources.push_back(UncertaintiesPath(*options.uncertainties, input));
    }
    std::vector<FileId> inputs;
    for (const std::string& path : sources)
        if (const std::optional<FileId> id = IdOfFile(path)) inputs.push_back(*id);
    std::sort(inputs.begin(), inputs.end());
    int status = kExitReport;
    for (const std::string& input : options.inputs) {
        const std::string pdfPath = options.output.empty()
                                        ? options.outputDir + "/" + StemOf(input) + ".pdf"
                                        : options.output;
        int one;
        try {
            one = OneCertificate(input, pdfPath, loaded, options, inputs);
        } catch (const PlatformError& error) {
            Note(input + ": " + error.what());
            one = kExitPlatformError;
        } catch (const std::bad_alloc&) {
            Note(input + ": " + kOutOfMemory);
            one = kExitPlatformError;
        }
        status = std::max(status, one);
    }
    return status;
}

std::optional<int> RunCertificateCommand(int argc, char* argv[]) {
    std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    if (!AsksForCertificate(args)) return std::nullopt;
    const ParsedCertificate parsed = ParseCertificateArguments(args);
    if (parsed.help || !parsed.error.empty()) return CertificateOf(args);
    // No window is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return CertificateOf(args);
}

}  // namespace vemtra
