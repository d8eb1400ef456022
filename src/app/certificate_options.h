// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's headless certificate, free of Qt so it can be fuzzed like the core:
//   vemtra --certificate PROFILE [--certificate-data FILE] --output CERT.pdf INPUT
//   vemtra --certificate PROFILE [--certificate-data FILE] --output-dir DIR [--force] INPUT...
// with --order N (1 to 5, default 2) and --me-offset as in the window, and the points' known
// uncertainties as vemtra-calc takes them (--u-ref U, --u-ref-rel R, --uncertainties FILE or
// .SUFFIX, --u-raw U, --u-ref-common U, --u-reading U, --coverage k2|t95); the options in any
// order; "--opt VALUE" and "--opt=VALUE" both work; "--" ends the options; --help (-h) wins
// over every problem.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

struct CertificateOptions {
    std::string profile;
    std::string data;       // empty: none
    std::string output;     // CERT.pdf (one input), or empty with outputDir
    std::string outputDir;  // one PDF and JSON per input
    bool force = false;     // replace existing files
    int order = 2;
    bool meOffset = false;
    // The points' known uncertainties; none given: U from the scatter of the points.
    std::optional<long double> uRef, uRefRelative, uRaw, uCommon, uReading;
    std::optional<std::string> uncertainties;  // a file, or a suffix (".U": <input>.U)
    bool studentT95 = false;                   // --coverage t95
    std::vector<std::string> inputs;

    bool GivesReference() const { return uRef || uRefRelative || uncertainties; }
};

struct ParsedCertificate {
    CertificateOptions options;
    std::string error;  // empty when the arguments are usable
    bool help = false;
};

// Whether the arguments (without the program name) ask for a certificate: --certificate or
// --certificate=PROFILE before any "--" (a leading "--" is the window's own).
bool AsksForCertificate(const std::vector<std::string_view>& args);

ParsedCertificate ParseCertificateArguments(const std::vector<std::string_view>& args);

// "probe.pdf" -> "probe.json": the twin's name beside the PDF (.pdf in any case).
std::string TwinName(const std::string& pdfPath);

}  // namespace vemtra
