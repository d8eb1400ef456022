// SPDX-License-Identifier: GPL-3.0-or-later
// An uncertainties file on any bytes. Properties: parsing never throws; either an error naming
// a line (counted from 1, within the file) and no values, or no error; every value's line is a
// line of the file, ascending, holding u_ref > 0 and finite, u_raw >= 0 and finite; the number
// of values is the number of lines that are neither empty, blank nor comments; and resolving
// the values against as many points gives one positive finite weight per point, or says why
// not (a weight beyond the 80-bit range), without throwing.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/uncertainty_file.h"
#include "core/uncertainty_model.h"
#include "fuzz_check.h"

namespace {

std::size_t LineCount(std::string_view bytes) {
    std::size_t lines = 0;
    for (std::size_t start = 0; start < bytes.size(); ++lines) {
        const std::size_t end = bytes.find('\n', start);
        start = end == std::string_view::npos ? bytes.size() : end + 1;
    }
    return lines;
}

// Lines that hold something other than blanks and do not start with ';'.
std::size_t ValueLines(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line[first] != ';') ++count;
        start = end + 1;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vemtra::UncertaintyFile file = vemtra::ParseUncertaintyFile(bytes);
    const std::string context = "input " + vemtra::fuzz::Shown(bytes.substr(0, 200));
    if (!file.error.empty()) {
        FUZZ_CHECK(file.values.empty(), context + " values beside an error");
        FUZZ_CHECK(file.error.rfind("line ", 0) == 0, context + " error without a line");
        const long line = std::strtol(file.error.c_str() + 5, nullptr, 10);
        FUZZ_CHECK(line >= 1 && static_cast<std::size_t>(line) <= LineCount(bytes),
                   context + " error line outside the file: " + file.error);
        return 0;
    }
    FUZZ_CHECK(file.values.size() == ValueLines(bytes), context + " value count");
    int previous = 0;
    for (const vemtra::PointUncertainty& value : file.values) {
        FUZZ_CHECK(value.line > previous, context + " lines not ascending");
        previous = value.line;
        FUZZ_CHECK(std::isfinite(value.ref) && value.ref > 0, context + " u_ref");
        FUZZ_CHECK(!value.raw || (std::isfinite(*value.raw) && *value.raw >= 0),
                   context + " u_raw");
    }
    FUZZ_CHECK(static_cast<std::size_t>(previous) <= LineCount(bytes), context + " line number");
    std::vector<vemtra::FitPoint> points;
    for (std::size_t i = 0; i < file.values.size(); ++i)
        points.push_back({static_cast<long double>(i), 1.0L, static_cast<int>(i)});
    vemtra::UncertaintySpec asked;
    asked.perPoint = file.values;
    const vemtra::ResolvedUncertainties resolved = vemtra::ResolveUncertainties(asked, points);
    FUZZ_CHECK(resolved.value.has_value() != !resolved.error.empty(), context + " resolution");
    if (resolved.value) {
        FUZZ_CHECK(resolved.value->weight.size() == points.size(), context + " weight count");
        for (const long double w : resolved.value->weight)
            FUZZ_CHECK(std::isfinite(w) && w > 0, context + " weight");
    }
    return 0;
}
