// SPDX-License-Identifier: GPL-3.0-or-later
// The point table of the evidence text: a row of everyday numbers and rows whose numbers are far
// too long for a small row buffer (the plain form of a huge standardized residual) come out with
// the library's digits in the same columns, in the written text and in the window's lines alike.
#include "core/evidence_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace vemtra {
namespace {

std::string Library(long double value, std::chars_format format, int precision) {
    std::string text(5000, '\0');
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    text.resize(static_cast<std::size_t>(end.ptr - text.data()));
    return text;
}

// At least one blank between fields, more up to the column's width.
std::string Right(const std::string& text, std::size_t width) {
    return std::string(text.size() < width ? width - text.size() : 1, ' ') + text;
}

std::string ExpectedRow(const PointEvidence& p) {
    const std::string line = std::to_string(p.line);
    std::string row = line + std::string(line.size() < 7 ? 7 - line.size() : 1, ' ');
    for (const auto& [value, width] : std::vector<std::pair<long double, std::size_t>>{
             {p.x, 16}, {p.y, 16}, {p.calculated, 18}, {p.difference, 16}})
        row += Right(Library(value, std::chars_format::general, 10), width);
    row += Right(p.standardized ? Library(*p.standardized, std::chars_format::fixed, 3) : "-", 14);
    row += Right(
        p.curveUncertainty ? Library(*p.curveUncertainty, std::chars_format::scientific, 6) : "-",
        15);
    if (p.suspectedOutlier) row += "  outlier?";
    return row;
}

TEST(EvidenceText, PointRowsOfEveryLengthKeepTheirColumns) {
    FitEvidence evidence;
    evidence.order = 1;
    auto add = [&](int line, long double x, long double y, std::optional<long double> z,
                   std::optional<long double> u, bool outlier) {
        PointEvidence& p = evidence.points.emplace_back();
        p.line = line;
        p.x = x;
        p.y = y;
        p.calculated = y + 0.25L;
        p.difference = 0.25L;
        p.standardized = z;
        p.curveUncertainty = u;
        p.suspectedOutlier = outlier;
    };
    add(6, 3, -39.9904L, -1.107L, 2.19281e-6L, false);
    add(1234567, 1e-300L, -1.5e300L, 1e300L, 1e-4000L, true);  // a 300-digit standardized
    add(8, -0.0L, 0, std::nullopt, std::nullopt, false);
    add(9, 61443, 160.9157L, -1e4000L, 0.5L, true);  // 4000 digits: beyond any small buffer

    std::string written;
    WriteEvidenceText(evidence, "\n", [&](std::string_view text) { written += text; });
    const std::vector<std::string> lines = EvidenceLines(evidence);
    for (const PointEvidence& p : evidence.points) {
        const std::string row = ExpectedRow(p);
        EXPECT_NE(written.find("\n" + row + "\n"), std::string::npos) << row.substr(0, 80);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), row), 1) << row.substr(0, 80);
    }
}

}  // namespace
}  // namespace vemtra
