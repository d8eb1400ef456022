// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's headless certificate (app/certificate_options.h): fits each input as
// the window would right after opening it and writes CERT.pdf with its twin CERT.json, showing
// no window. The production line (--output-dir) writes DIR/<input's name>.pdf and .json per
// input, each numbered from the profile's counter; no file is replaced without --force.
#include <optional>
#include <string_view>
#include <vector>

namespace vemtra {

// The exit status when argv asks for a certificate (0 every certificate written, 1 one was
// refused or its files exist, 2 an input or output error, 64 unusable arguments); nothing when
// argv asks for something else. Messages go to standard error.
std::optional<int> RunCertificateCommand(int argc, char* argv[]);

// The command itself, once the arguments are parsed and a QApplication exists.
int CertificateOf(const std::vector<std::string_view>& args);

}  // namespace vemtra
