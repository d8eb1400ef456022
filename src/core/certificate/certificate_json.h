// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certificate's machine-readable twin, schema "vemtra-certificate/1" (every field in
// docs/formats.md): the same content as the PDF, numbers as {"value": nearest double, "text":
// the 21-digit text of the 80-bit value}, beside them the texts the PDF prints (rounded as
// GUM 7.2.6 says). The PDF prints this document's SHA-256, so the twin cannot hold its own.
#include <nlohmann/json.hpp>
#include <string>

#include "core/certificate/certificate.h"

namespace vemtra {

inline constexpr const char* kCertificateSchema = "vemtra-certificate/1";

nlohmann::ordered_json CertificateJson(const Certificate& certificate);

// As written: two-space indents, one final line break.
std::string CertificateJsonText(const Certificate& certificate);

}  // namespace vemtra
