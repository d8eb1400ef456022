// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/uncertainty_file.h"

#include <cmath>

#include "core/number_reader.h"
#include "core/platform_error.h"
#include "core/text.h"

namespace vemtra {
namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && Blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !Blank(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Printable in a message: the token's first 40 bytes, other bytes than ASCII as '?'.
std::string Shown(std::string_view token) {
    std::string shown;
    for (const char c : token.substr(0, 40)) shown += c >= 0x20 && c < 0x7F ? c : '?';
    if (token.size() > 40) shown += "...";
    return shown;
}

// "" and the value, or why the token is not one.
std::string ReadToken(std::string_view token, long double& value) {
    try {
        if (!ReadNumber(WidenLatin1(token), value)) return "not a number: <" + Shown(token) + ">";
    } catch (const PlatformError& error) {
        return std::string(error.what()) + ": <" + Shown(token) + ">";
    }
    return "";
}

std::string LineError(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

}  // namespace

UncertaintyFile ParseUncertaintyFile(std::string_view bytes) {
    UncertaintyFile file;
    int number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        auto fail = [&](const std::string& why) {
            file.values.clear();
            file.error = LineError(number, why);
            return file;
        };
        if (line.size() > kUncertaintyLineLimit)
            return fail("longer than " + std::to_string(kUncertaintyLineLimit) + " bytes");
        const std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty() || tokens.front().front() == ';') continue;
        if (tokens.size() > 2)
            return fail(std::to_string(tokens.size()) +
                        " fields, expected u_ref and optionally u_raw");
        PointUncertainty point;
        point.line = number;
        std::string why = ReadToken(tokens[0], point.ref);
        if (!why.empty()) return fail("u_ref " + why);
        if (!(point.ref > 0)) return fail("u_ref must be positive");
        if (tokens.size() == 2) {
            long double raw = 0;
            why = ReadToken(tokens[1], raw);
            if (!why.empty()) return fail("u_raw " + why);
            if (raw < 0) return fail("u_raw must not be negative");
            point.raw = raw == 0 ? 0.0L : raw;  // -0 is an exact reading too
        }
        file.values.push_back(point);
    }
    return file;
}

std::string UncertaintyCountError(std::size_t values, std::size_t dataPoints) {
    if (values == dataPoints) return "";
    return "the uncertainties give " + std::to_string(values) + " value" +
           (values == 1 ? "" : "s") + " for " + std::to_string(dataPoints) + " data point" +
           (dataPoints == 1 ? "" : "s");
}

bool IsUncertaintiesSuffix(const std::string& option) {
    return option.size() > 1 && option.front() == '.' && option.find('/') == std::string::npos;
}

std::string UncertaintiesPath(const std::string& option, const std::string& input) {
    return IsUncertaintiesSuffix(option) ? input + option : option;
}

std::optional<long double> TypedUncertainty(std::string_view text) {
    long double value = 0;
    try {
        if (!ReadNumber(WidenLatin1(text), value)) return std::nullopt;
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    if (!(value > 0) || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace vemtra
