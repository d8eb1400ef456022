// SPDX-License-Identifier: GPL-3.0-or-later
// vemtra-calc with known uncertainties: the weighted fit's curve behind every reading, the
// budget columns, the inverse reading, the uncertainties file and the production line's .U files.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdlib>

#include "calc_process.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;

// ISO/TS 28037's first straight-line example: u(y) = 0.5 gives a = 28/15, b = 123/70,
// Var(a) = 13/60, Var(b) = 1/70, Cov(a, b) = -1/20, chi^2 = 874/525 with nu = 4.
constexpr const char* kIsoLine = "1 3.3\n2 5.6\n3 7.1\n4 9.3\n5 10.7\n6 12.1\n";

using Wide = boost::multiprecision::cpp_bin_float_50;

long double Root(const Wide& square) {
    return static_cast<long double>(sqrt(square));
}

long double Read(const std::string& text) {
    return std::strtold(text.c_str(), nullptr);
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(separator, at)) != std::string::npos;
         at = end + separator.size())
        parts.push_back(text.substr(at, end - at));
    // A record ends with its separator; a field list does not (its last field may be empty).
    if (at < text.size() || separator == ",") parts.push_back(text.substr(at));
    return parts;
}

// Within a few units in the last place of an 80-bit value: the fit starts from the 80-bit
// data (3.3 is no binary fraction), not from the decimal texts.
void ExpectClose(long double actual, const Wide& truth, const char* what) {
    const long double expected = static_cast<long double>(truth);
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-17L + 1e-30L) << what;
}

class KnownUncertaintyTest : public ScratchFolderTest {};

// The budget columns at x = 0 (a, extrapolated) and x = 1 (a + b): the weighted fit's values
// and its known covariance, no scatter term, infinite nu_eff.
TEST_F(KnownUncertaintyTest, WeightedLineThroughTheBudgetColumns) {
    const std::string input = File("iso.CID", kIsoLine);
    const std::string readings = File("r.txt", "0\n1\n");
    const CalcOutcome outcome = RunCalc(
        {"--order", "1", "--u-ref", "0.5", "--extrapolate", "--evaluate-file", readings, input});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto records = Split(outcome.out, "\r\n");
    ASSERT_EQ(records.size(), 3u) << outcome.out;
    EXPECT_EQ(records[0],
              "line,reading,value,u_curve,u_reading,u_common,u_scatter,u_combined,U,k,nu_eff,"
              "coverage,range,refusal");
    const struct {
        Wide value, variance;
        const char* range;
    } rows[] = {
        {Wide(28) / 15, Wide(13) / 60, "extrapolated"},
        // Var(a) + 2 Cov(a, b) + Var(b) = 13/60 - 1/10 + 1/70 = 11/84.
        {Wide(28) / 15 + Wide(123) / 70, Wide(11) / 84, "calibrated"},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(records[i + 1]);
        const auto f = Split(records[i + 1], ",");
        ASSERT_EQ(f.size(), 14u);
        ExpectClose(Read(f[2]), rows[i].value, "value");
        ExpectClose(Read(f[3]), sqrt(rows[i].variance), "u_curve");
        EXPECT_EQ(f[4], "0");
        EXPECT_EQ(f[5], "0");
        EXPECT_EQ(f[6], "0");
        ExpectClose(Read(f[7]), sqrt(rows[i].variance), "u_combined");
        ExpectClose(Read(f[8]), 2 * sqrt(rows[i].variance), "U");
        EXPECT_EQ(f[9], "2");
        EXPECT_EQ(f[10], "inf");
        // k = 2 under the normal distribution: erf(sqrt 2).
        EXPECT_NEAR(std::strtod(f[11].c_str(), nullptr), std::erf(std::sqrt(2.0)), 1e-15);
        EXPECT_EQ(f[12], rows[i].range);
        EXPECT_EQ(f[13], "");
    }
}

// The root of the curve inside the raw range, with u(x) through the derivative.
TEST_F(KnownUncertaintyTest, InverseReadings) {
    // The exact line y = 3x + 1 on x = 0..4 with u(y) = 1e-4: Y = 9 lies at x = 8/3; at that
    // x the curve's variance is u^2 (1/5 + (8/3 - 2)^2 / 10) = u^2 11/45, so
    // U(x) = 2 u sqrt(11/45) / 3 = 3.2961e-5.
    const std::string line = File("line.CID", "0 1\n1 4\n2 7\n3 10\n4 13\n");
    const CalcOutcome exact =
        RunCalc({"--order", "1", "--u-ref", "1e-4", "--inverse", "9", "100", line});
    EXPECT_EQ(exact.status, 3) << exact.err;  // 100 has no root in the range
    EXPECT_NE(exact.out.find("Value 9: raw reading 2.666667 +/- 0.000033 (U, k = 2"),
              std::string::npos)
        << exact.out;
    EXPECT_NE(exact.out.find("Value 100: refused: "), std::string::npos) << exact.out;

    // ISO/TS 28037: Y = 10.5 with u(Y) = 0.5 lies at x = (10.5 - a) / b = 1813/369 = 4.9133;
    // u(x)^2 = (Var(a) + 2x Cov + x^2 Var(b) + u(Y)^2) / b^2 = 0.32203^2, U = 0.644.
    const std::string iso = File("iso.CID", kIsoLine);
    const CalcOutcome measured =
        RunCalc({"--order", "1", "--u-ref", "0.5", "--u-reading", "0.5", "--inverse", "10.5", iso});
    EXPECT_EQ(measured.status, 0) << measured.err;
    EXPECT_NE(measured.out.find("\r\n\r\nValue 10.5: raw reading 4.91 +/- 0.64 (U, k = 2"),
              std::string::npos)
        << measured.out;
}

// The common part alone: the fit stays unweighted (the same value, a scatter term s), and the
// common term stays whole when the points double, while the curve term shrinks.
TEST_F(KnownUncertaintyTest, CommonPartAloneKeepsTheFitUnweighted) {
    // y = 4x through (0, 1), (1, 3), (2, 7), (3, 13): s^2 = 2, nu = 2; at x = 1.5 the curve's
    // variance is s^2 h = 2 (14 - 18 + 9) / 20 = 1/2. Doubled, s^2 = 8/6 and h halves: 1/6.
    const std::string once = File("once.CID", "0 1\n1 3\n2 7\n3 13\n");
    const std::string twice = File("twice.CID", "0 1\n1 3\n2 7\n3 13\n0 1\n1 3\n2 7\n3 13\n");
    const std::string readings = File("r.txt", "1.5\n");
    auto row = [&](const std::string& input, std::vector<std::string> more) {
        std::vector<std::string> args = {"--order", "1", "--evaluate-file", readings, input};
        args.insert(args.end(), more.begin(), more.end());
        const CalcOutcome outcome = RunCalc(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const auto records = Split(outcome.out, "\r\n");
        return records.size() == 2 ? Split(records[1], ",") : std::vector<std::string>{};
    };
    const auto plain = row(once, {});
    const auto common = row(once, {"--u-ref-common", "0.25"});
    ASSERT_EQ(plain.size(), 10u);
    ASSERT_EQ(common.size(), 14u);
    EXPECT_EQ(common[2], plain[2]);  // the same unweighted curve
    EXPECT_EQ(Read(common[2]), 6);
    EXPECT_EQ(Read(common[3]), Root(Wide(1) / 2));
    EXPECT_EQ(Read(common[5]), 0.25L);
    EXPECT_EQ(Read(common[6]), Root(2));
    // u_c^2 = 1/2 + 1/16 + 2 = 41/16; nu_eff = (41/16)^2 / ((5/2)^2 / 2) = 1681/800.
    EXPECT_EQ(Read(common[7]), Root(Wide(41) / 16));
    EXPECT_NEAR(Read(common[10]), 1681.0L / 800, 1e-17L);

    const auto doubled = row(twice, {"--u-ref-common", "0.25"});
    ASSERT_EQ(doubled.size(), 14u);
    EXPECT_EQ(Read(doubled[5]), 0.25L);
    EXPECT_NEAR(Read(doubled[3]), static_cast<long double>(sqrt(Wide(1) / 6)), 1e-18L);
}

// The uncertainties file: its count and its lines are the input's errors (status 1), a file
// that cannot be read a platform error (status 2); the report still stands.
TEST_F(KnownUncertaintyTest, UncertaintiesFileFaults) {
    const std::string input = File("iso.CID", kIsoLine);
    const CalcOutcome plain = RunCalc({"--order", "1", input});
    ASSERT_EQ(plain.status, 0);
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file
        int status;
        const char* error;  // after the file's name
    } cases[] = {
        {"short.U", "0.5\n; two only\n0.5\n", 1,
         ": the uncertainties give 2 values for 6 data points\n"},
        {"bad.U", "0.5\n0.5\nx\n", 1, ": line 3: "},
    };
    for (const auto& c : cases) {
        const std::string path = File(c.name, c.bytes);
        const CalcOutcome outcome =
            RunCalc({"--order", "1", "--uncertainties", path, "--evidence", input});
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_TRUE(outcome.err.starts_with(path + c.error)) << outcome.err;
        EXPECT_EQ(outcome.out, plain.out) << c.name;
    }
    const std::string none = (folder_ / "none.U").string();
    const CalcOutcome missing =
        RunCalc({"--order", "1", "--uncertainties", none, "--evidence", input});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.starts_with("Cannot open file " + none)) << missing.err;
    EXPECT_EQ(missing.out, plain.out);

    // A suffix reads the file beside the input.
    File("iso.CID.U", "0.5\n0.5\n0.5\n0.5\n0.5\n0.5\n");
    const CalcOutcome beside =
        RunCalc({"--order", "1", "--uncertainties", ".U", "--evaluate", "1", input});
    const CalcOutcome constant =
        RunCalc({"--order", "1", "--u-ref", "0.5", "--evaluate", "1", input});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, constant.out);
    // a + b = 761/210 = 3.6238, U = 2 sqrt(11/84) = 0.724.
    EXPECT_NE(beside.out.find("Reading 1: 3.62 +/- 0.72"), std::string::npos) << beside.out;
}

}  // namespace
}  // namespace vemtra::cli::testing
