// SPDX-License-Identifier: GPL-3.0-or-later
// The uncertainties file and the per-point uncertainties resolved from it or from U and R.
#include "core/uncertainty_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/exact_value.h"
#include "core/uncertainty_model.h"

namespace vemtra {
namespace {

TEST(UncertaintyFile, ValuesCommentsAndLineEnds) {
    const UncertaintyFile file =
        ParseUncertaintyFile("; probe 7\n0.01\n\t0.02   0.5\r\n\n   ;x 1 2 3\n1e-3 0\n2 -0");
    ASSERT_TRUE(file.error.empty()) << file.error;
    ASSERT_EQ(file.values.size(), 4u);
    EXPECT_EQ(file.values[0].ref, 0.01L);
    EXPECT_FALSE(file.values[0].raw.has_value());
    EXPECT_EQ(file.values[0].line, 2);
    EXPECT_EQ(file.values[1].ref, 0.02L);
    EXPECT_EQ(file.values[1].raw, 0.5L);
    EXPECT_EQ(file.values[2].ref, 0.001L);
    EXPECT_EQ(file.values[2].raw, 0.0L);
    EXPECT_EQ(file.values[2].line, 6);
    EXPECT_EQ(file.values[3].raw, 0.0L);
    EXPECT_FALSE(std::signbit(*file.values[3].raw));
    EXPECT_TRUE(ParseUncertaintyFile("").values.empty());
    EXPECT_TRUE(ParseUncertaintyFile("").error.empty());
}

TEST(UncertaintyFile, RefusedLinesNameTheLineAndTheReason) {
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"0.1 0.2 0.3\n", "line 1: 3 fields, expected u_ref and optionally u_raw"},
        {"0.1\n0\n", "line 2: u_ref must be positive"},
        {"-0.1\n", "line 1: u_ref must be positive"},
        {"0.1 -0.5\n", "line 1: u_raw must not be negative"},
        {"0,1\n", "line 1: u_ref not a number: <0,1>"},
        {"0.1 x\n", "line 1: u_raw not a number: <x>"},
        {"1e99999\n", "line 1: u_ref Floating point overflow: <1e99999>"},
        {"\n\n" + std::string(5000, '1') + "\n", "line 3: longer than 4096 bytes"},
        {"0.1 \xff\n", "line 1: u_raw not a number: <?>"},
    };
    for (const auto& c : cases) {
        const UncertaintyFile file = ParseUncertaintyFile(c.bytes);
        EXPECT_EQ(file.error, c.error) << c.bytes.substr(0, 20);
        EXPECT_TRUE(file.values.empty());
    }
}

TEST(UncertaintyFile, CountMismatchNamesBothCounts) {
    EXPECT_EQ(UncertaintyCountError(2, 3), "the uncertainties give 2 values for 3 data points");
    EXPECT_EQ(UncertaintyCountError(1, 0), "the uncertainties give 1 value for 0 data points");
    EXPECT_EQ(UncertaintyCountError(4, 4), "");
}

std::vector<FitPoint> Points(const std::vector<long double>& y) {
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < y.size(); ++i)
        points.push_back({static_cast<long double>(i), y[i], static_cast<int>(i) + 3});
    return points;
}

TEST(UncertaintyModel, ConstantRelativeAndPerPoint) {
    UncertaintySpec constant;
    constant.ref = 0.5L;
    const ResolvedUncertainties a = ResolveUncertainties(constant, Points({3.3L, 5.6L}));
    ASSERT_TRUE(a.value) << a.error;
    EXPECT_EQ(a.value->ref, (std::vector<long double>{0.5L, 0.5L}));
    EXPECT_EQ(a.value->weight, (std::vector<long double>{4, 4}));
    EXPECT_FALSE(a.value->HasRaw());

    // u^2 = U^2 + (R y)^2 exactly: U = 3/4, R = 1/4, y = -4 and 0: u^2 = 9/16 + 1, 9/16.
    UncertaintySpec relative;
    relative.ref = 0.75L;
    relative.refRelative = 0.25L;
    relative.raw = 0.5L;
    relative.common = 0.125L;
    const ResolvedUncertainties b = ResolveUncertainties(relative, Points({-4, 0}));
    ASSERT_TRUE(b.value) << b.error;
    EXPECT_EQ(b.value->ref[0], 1.25L);
    EXPECT_EQ(b.value->weight[0], 0.64L);  // 1 / (25/16), correctly rounded
    EXPECT_EQ(b.value->ref[1], 0.75L);
    EXPECT_EQ(b.value->weight[1], 16.0L / 9);
    EXPECT_EQ(b.value->raw, (std::vector<long double>{0.5L, 0.5L}));
    EXPECT_EQ(b.value->common, 0.125L);

    // The weight of a text's 80-bit u, rounded once: 1 / u^2 of the binary 0.1.
    UncertaintySpec file;
    file.perPoint = ParseUncertaintyFile("0.1\n0.2 0.01\n").values;
    const ResolvedUncertainties c = ResolveUncertainties(file, Points({1, 2}));
    ASSERT_TRUE(c.value) << c.error;
    const mpq_class u = ExactRational(0.1L);
    EXPECT_EQ(c.value->weight[0], RoundRational(1 / (u * u)));
    EXPECT_EQ(c.value->raw, (std::vector<long double>{0, 0.01L}));
}

TEST(UncertaintyModel, Refusals) {
    UncertaintySpec relativeOnly;
    relativeOnly.refRelative = 0.01L;
    EXPECT_EQ(ResolveUncertainties(relativeOnly, Points({1, 0})).error,
              "the point of line 5 has no uncertainty (u(y) = 0): it cannot be weighted");
    UncertaintySpec both;
    both.ref = 1;
    both.perPoint = ParseUncertaintyFile("1\n").values;
    EXPECT_FALSE(ResolveUncertainties(both, Points({1})).value);
    UncertaintySpec shortFile;
    shortFile.perPoint = ParseUncertaintyFile("1\n1\n").values;
    EXPECT_EQ(ResolveUncertainties(shortFile, Points({1, 2, 3})).error,
              "the uncertainties give 2 values for 3 data points");
    UncertaintySpec tiny;
    tiny.ref = 1e-3000L;
    EXPECT_NE(ResolveUncertainties(tiny, Points({1})).error.find("beyond the 80-bit range"),
              std::string::npos);
    UncertaintySpec negative;
    negative.ref = 1;
    negative.common = -1;
    EXPECT_FALSE(ResolveUncertainties(negative, Points({1})).value);
}

}  // namespace
}  // namespace vemtra
