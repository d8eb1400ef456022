// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's --certificate arguments on any input (split at NUL bytes). Properties:
// parsing never throws; usable arguments name a profile, exactly one of --output (ending in
// .pdf, with one input) and --output-dir, at least one input and an order from 1 to 5; and the
// options written back in their plain form parse to the same options.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/certificate_options.h"
#include "fuzz_check.h"

namespace {

std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const std::string& arg : args) shown += "[" + vemtra::fuzz::Shown(arg) + "]";
    return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = vemtra::fuzz::SplitAtNul(data, size);
    const std::vector<std::string_view> views(args.begin(), args.end());
    const vemtra::ParsedCertificate parsed = vemtra::ParseCertificateArguments(views);
    if (!parsed.error.empty() || parsed.help) return 0;
    const vemtra::CertificateOptions& o = parsed.options;
    const std::string context = "arguments " + Shown(args);
    FUZZ_CHECK(!o.profile.empty(), context + " profile");
    FUZZ_CHECK(o.output.empty() != o.outputDir.empty(), context + " output");
    FUZZ_CHECK(!o.inputs.empty() && (o.output.empty() || o.inputs.size() == 1),
               context + " inputs");
    FUZZ_CHECK(o.order >= 1 && o.order <= 5, context + " order");
    if (!o.output.empty())
        FUZZ_CHECK(vemtra::TwinName(o.output).ends_with(".json"), context + " twin");
    std::vector<std::string> plain{"--certificate=" + o.profile,
                                   "--order=" + std::to_string(o.order)};
    if (!o.data.empty()) plain.push_back("--certificate-data=" + o.data);
    plain.push_back(o.output.empty() ? "--output-dir=" + o.outputDir : "--output=" + o.output);
    if (o.force) plain.push_back("--force");
    if (o.meOffset) plain.push_back("--me-offset");
    plain.push_back("--");
    plain.insert(plain.end(), o.inputs.begin(), o.inputs.end());
    const std::vector<std::string_view> again(plain.begin(), plain.end());
    const vemtra::ParsedCertificate reparsed = vemtra::ParseCertificateArguments(again);
    FUZZ_CHECK(reparsed.error.empty(), context + " written back: " + reparsed.error);
    const vemtra::CertificateOptions& r = reparsed.options;
    FUZZ_CHECK(r.profile == o.profile && r.data == o.data && r.output == o.output &&
                   r.outputDir == o.outputDir && r.force == o.force && r.order == o.order &&
                   r.meOffset == o.meOffset && r.inputs == o.inputs,
               context + " written back differs");
    return 0;
}
