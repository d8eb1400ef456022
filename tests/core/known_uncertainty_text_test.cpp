// SPDX-License-Identifier: GPL-3.0-or-later
// The words and numbers of a calibration with known uncertainties and of a reading's budget,
// against the published straight-line examples and hand-worked budgets (exact rationals and
// their square roots, worked outside the program).
#include "core/known_uncertainty_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_reader.h"
#include "core/reading_budget_text.h"
#include "core/uncertainty_file.h"

namespace vemtra {
namespace {

long double Read(const char* text) {
    long double value = 0;
    EXPECT_TRUE(ReadNumber(WidenAscii(text), value)) << text;
    return value;
}

std::vector<FitPoint> Points(const std::vector<long double>& x, const std::vector<const char*>& y) {
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < x.size(); ++i)
        points.push_back({x[i], Read(y[i]), static_cast<int>(i) + 3, x[i]});
    return points;
}

// ISO/TS 28037, 6.3, first example: a = 28/15, b = 123/70, u^2(a) = 13/60, u^2(b) = 1/70,
// cov(a, b) = -1/20, chi^2 = 874/525 at nu = 4, p = e^(-c/2) (1 + c/2) = 0.7971. The points
// sit on lines 3..8 of their input.
std::vector<FitPoint> IsoPoints() {
    return Points({1, 2, 3, 4, 5, 6}, {"3.3", "5.6", "7.1", "9.3", "10.7", "12.1"});
}

KnownUncertaintyFit IsoFit(long double u = 0.5L, long double common = 0) {
    UncertaintySpec asked;
    asked.ref = u;
    asked.common = common;
    return FitWithKnownUncertainties(IsoPoints(), 1, asked);
}

QuantityUnits Units(const char* raw, const char* reference) {
    QuantityUnits units;
    units.raw.unit = raw;
    units.reference.unit = reference;
    return units;
}

// The lines as one text, wrapped lines joined by a blank.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

// The first line that starts with prefix, split at blanks.
std::vector<std::string> RowOf(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return Fields(line);
    ADD_FAILURE() << "no line starts with " << prefix;
    return {};
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& each : lines)
        if (each == line) return true;
    return false;
}

TEST(KnownUncertaintyText, PublishedWeightedLineInNumbersAndWords) {
    const KnownUncertaintyFit fit = IsoFit();
    ASSERT_TRUE(fit.error.empty()) << fit.error;
    const std::vector<std::string> lines = KnownUncertaintyLines(fit, Units("s", "degC"));
    EXPECT_EQ(lines[0], "Calibration with known uncertainties: weighted least squares, known u(y)");
    EXPECT_EQ(lines[1], "Order 1, n = 6 points, p = 2 parameters, nu = 4 degrees of freedom");
    EXPECT_EQ(lines[2], "u(y) of the reference values: 0.5 degC at every point");

    // Coefficient, the exact value's 21 digits, u known sqrt(13/60) and sqrt(1/70), u scaled by
    // chi^2 / nu = 874/2100, the unit.
    const struct {
        const char* name;
        long double exact;
        const char *known, *scaled, *unit;
    } rows[] = {{"A[0]", 28.0L / 15, "4.654747e-01", "3.002909e-01", "degC"},
                {"A[1]", 123.0L / 70, "1.195229e-01", "7.710758e-02", "degC/s"}};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<std::string> f = RowOf(lines, rows[k].name);
        ASSERT_EQ(f.size(), 5u) << rows[k].name;
        // Every digit of the 80-bit coefficient; it differs from the rational of the decimal
        // data by the data's own rounding only.
        EXPECT_EQ(std::strtold(f[1].c_str(), nullptr), fit.coefficients[k]);
        EXPECT_NEAR(std::strtold(f[1].c_str(), nullptr), rows[k].exact, 4e-19L);
        EXPECT_EQ(f[2], rows[k].known);
        EXPECT_EQ(f[3], rows[k].scaled);
        EXPECT_EQ(f[4], rows[k].unit);
    }

    const std::string text = Joined(lines);
    EXPECT_NE(text.find("chi^2 = 1.664761905 (sum of (residual / u(y))^2), nu = 4, "
                        "p = P(chi^2_nu >= chi^2) = 0.7971"),
              std::string::npos);
    EXPECT_NE(text.find("Consistent (p >= 0.05): the uncertainties given and the order explain "
                        "the scatter of the points."),
              std::string::npos);
    EXPECT_NE(text.find("Common part of u(y): none given."), std::string::npos);

    // chi^2 of orders 0..4 worked exactly: 3267/15 (the weighted mean), 874/525, 73/140,
    // 65/126, 281/630; D and p = P(chi^2_1 >= D), consistency P(chi^2_nu >= chi^2).
    EXPECT_EQ(RowOf(lines, "1  "), (std::vector<std::string>{"1", "4", "1.664761905", "0.7971",
                                                             "216.1285714", "6.322e-49"}));
    EXPECT_EQ(RowOf(lines, "2  "), (std::vector<std::string>{"2", "3", "0.5214285714", "0.9142",
                                                             "1.143333333", "0.2849"}));
    EXPECT_EQ(RowOf(lines, "4  "),
              (std::vector<std::string>{"4", "1", "0.4458730159", "0.5043", "0.07", "0.7913"}));
    EXPECT_TRUE(Has(lines,
                    "Recommended order: 1 (the lowest order whose next term is not "
                    "significant at the 5 % level)"));
    // Student's t(3) at 5 % / 6 two-sided: 6.2315. No point goes beyond it.
    const std::size_t rule = text.find("Outlier rule: ");
    ASSERT_NE(rule, std::string::npos);
    EXPECT_NE(text.find("6.232", rule), std::string::npos);
    EXPECT_EQ(lines.back(), "Suspected outliers: none");
}

// A gross error on the fourth point (line 6): the only one flagged, with its line counted from
// 1 and the sign of calculated - reference (the point lies above the curve).
TEST(KnownUncertaintyText, FlaggedOutlierByItsLine) {
    std::vector<FitPoint> points =
        Points({1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
               {"1.1", "1.9", "3.05", "14", "4.95", "6.1", "6.9", "8.05", "9", "10.1"});
    UncertaintySpec asked;
    asked.ref = 0.5L;
    const KnownUncertaintyFit fit = FitWithKnownUncertainties(points, 1, asked);
    ASSERT_TRUE(fit.outliers);
    ASSERT_EQ(fit.outliers->flagged, std::vector<std::size_t>{3});
    const std::string text = Joined(KnownUncertaintyLines(fit, {}));
    EXPECT_NE(text.find("Suspected outliers: line 6 (t = -"), std::string::npos) << text;
}

TEST(KnownUncertaintyText, VerdictsAndRefusals) {
    UncertaintySpec shortFile;
    shortFile.perPoint = ParseUncertaintyFile("0.5\n0.5\n").values;
    const struct {
        KnownUncertaintyFit fit;
        const char* said;
    } cases[] = {
        // u ten times smaller: chi^2 = 874/5.25 = 166.5, p ~ 1e-34.
        {IsoFit(0.05L),
         "Warning: not consistent (p < 0.05): the uncertainties given or the order do not "
         "explain the scatter of the points."},
        {IsoFit(0.5L, 0.25L),
         "Common part of u(y): 0.25 degC, the same for every point (fully correlated, e.g. the "
         "reference standard's own calibration). It is not in the weights, where it would "
         "average down with n: it is carried whole as a term of every reading's budget."},
        {FitWithKnownUncertainties(IsoPoints(), 5,
                                   [] {
                                       UncertaintySpec asked;
                                       asked.ref = 0.5L;
                                       return asked;
                                   }()),
         "chi^2 = 0 (sum of (residual / u(y))^2), nu = 0 Consistency not tested: the curve passes "
         "through every point (nu = 0), so nothing is left to compare the uncertainties with."},
        {FitWithKnownUncertainties(IsoPoints(), 1, shortFile),
         "Calibration with known uncertainties: not computed: the uncertainties give 2 values "
         "for 6 data points."},
    };
    for (const auto& c : cases) {
        const std::string text = Joined(KnownUncertaintyLines(c.fit, Units("", "degC")));
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
    }
}

// ISO/TS 28037, clause 7: x = 1.2, 1.9, 2.9, 4.0, 4.7, 5.9, y = 3.4, 4.4, 7.2, 8.5, 10.8, 13.5,
// u(x) = 0.2, u(y) = 0.2 (first three), 0.4 (last three): a = 0.5788, b = 2.1597,
// u(a) = 0.4764, u(b) = 0.1355, chi^2 = 2.743.
TEST(KnownUncertaintyText, PublishedDistanceRegressionInWords) {
    std::vector<FitPoint> points;
    const char* x[] = {"1.2", "1.9", "2.9", "4.0", "4.7", "5.9"};
    const char* y[] = {"3.4", "4.4", "7.2", "8.5", "10.8", "13.5"};
    for (int i = 0; i < 6; ++i) points.push_back({Read(x[i]), Read(y[i]), i + 1, Read(x[i])});
    UncertaintySpec asked;
    asked.perPoint = ParseUncertaintyFile("0.2\n0.2\n0.2\n0.4\n0.4\n0.4\n").values;
    asked.raw = 0.2L;
    const KnownUncertaintyFit fit = FitWithKnownUncertainties(points, 1, asked);
    ASSERT_TRUE(fit.error.empty()) << fit.error;
    const std::vector<std::string> lines = KnownUncertaintyLines(fit, Units("mV", ""));
    EXPECT_EQ(lines[0],
              "Calibration with known uncertainties: generalized distance regression, "
              "known u(x) and u(y), " +
                  std::to_string(fit.iterations) + " iterations");
    EXPECT_GE(fit.iterations, 2);
    EXPECT_EQ(lines[2], "u(y) of the reference values: from 0.2 to 0.4 (one per point)");
    EXPECT_EQ(lines[3], "u(x) of the raw readings: 0.2 mV at every point");
    const std::vector<std::string> a = RowOf(lines, "A[0]"), b = RowOf(lines, "A[1]");
    ASSERT_EQ(b.size(), 5u);
    EXPECT_NEAR(std::strtold(a[1].c_str(), nullptr), 0.5788L, 0.00005L);
    EXPECT_NEAR(std::strtold(b[1].c_str(), nullptr), 2.1597L, 0.00005L);
    EXPECT_NEAR(std::strtold(a[2].c_str(), nullptr), 0.4764L, 0.00005L);
    EXPECT_NEAR(std::strtold(b[2].c_str(), nullptr), 0.1355L, 0.00005L);
    EXPECT_EQ(b[4], "1/mV");  // no reference unit: the raw one alone
    const std::string text = Joined(lines);
    const std::size_t chi = text.find("chi^2 = ");
    ASSERT_NE(chi, std::string::npos);
    EXPECT_NEAR(std::strtold(text.c_str() + chi + 8, nullptr), 2.743L, 0.0005L);
    EXPECT_NE(text.find("Suspected outliers: not tested"), std::string::npos);
}

TEST(KnownUncertaintyText, CoefficientUnits) {
    EXPECT_EQ(CoefficientUnit(Units("mV", "degC"), 0), "degC");
    EXPECT_EQ(CoefficientUnit(Units("mV", "degC"), 1), "degC/mV");
    EXPECT_EQ(CoefficientUnit(Units("mV", "degC"), 3), "degC/mV^3");
    EXPECT_EQ(CoefficientUnit(Units("", "degC"), 2), "degC");
    EXPECT_EQ(CoefficientUnit(Units("mV", ""), 0), "");
    EXPECT_EQ(CoefficientUnit(Units("mV", ""), 2), "1/mV^2");
    EXPECT_EQ(CoefficientUnit(Units("", ""), 2), "");
}

EvaluatedReading Evaluated(const ReadingCurve& curve, ReadingDirection direction, const char* typed,
                           long double u, CoverageRule rule = CoverageRule::K2) {
    return EvaluateReading(curve, direction, typed, Read(typed), u, false, rule);
}

// The published line with its known covariance, reading x0 = 4 with u(x0) = 0.1: value
// 28/15 + 4 * 123/70 = 8.8952; curve sqrt(13/60 - 8/20 + 16/70) = 0.21269; reading
// 123/70 * 0.1 = 0.17571; u_c = 0.27589; k = 2 covers 95.45 % (normal: nu_eff infinite);
// U = 0.5518 -> "0.55", the value to the same place.
// Inverse of Y = 10.5 with u(Y) = 0.5: x = 1813/369 = 4.9133, u(x) = 0.32204, U = 0.6441.
TEST(ReadingBudgetText, PublishedLineForwardAndInverse) {
    const KnownUncertaintyFit fit = IsoFit();
    const ReadingCurve curve = CurveForReadings(IsoPoints(), 1, 0, &fit);
    const QuantityUnits units = Units("mV", "degC");

    const EvaluatedReading forward = Evaluated(curve, ReadingDirection::Forward, "4", 0.1L);
    EXPECT_EQ(ReadingBudgetLine(forward, units),
              "Reading 4 mV: 8.90 +/- 0.55 degC (U, k = 2, about 95 % at nu_eff = infinite; "
              "u(curve) = 0.21 degC, u(reading) = 0.18 degC, u(common) = 0 degC, "
              "u(scatter) = 0 degC, u_c = 0.28 degC)");
    const std::vector<std::string> table = ReadingBudgetLines(forward, units);
    ASSERT_EQ(table.size(), 9u);
    EXPECT_EQ(table[0],
              "Reading 4 mV: 8.90 +/- 0.55 degC (U, k = 2, about 95 % at nu_eff = "
              "infinite)");
    EXPECT_EQ(Fields(table[2]),
              (std::vector<std::string>{"curve", "sqrt(v'", "Cov", "v)", "0.2126925", "degC"}));
    EXPECT_EQ(Fields(table[3]),
              (std::vector<std::string>{"reading", "|P'(x0)|", "u(x0)", "0.1757143", "degC"}));
    EXPECT_EQ(Fields(table[6]).at(6), "0.2758869");
    EXPECT_EQ(Fields(table[7]),
              (std::vector<std::string>{"nu_eff", "Welch-Satterthwaite", "infinite"}));
    EXPECT_EQ(Fields(table[8]).back(), "degC");
    EXPECT_EQ(Fields(table[8]).at(Fields(table[8]).size() - 2), "0.5517739");

    const EvaluatedReading inverse = Evaluated(curve, ReadingDirection::Inverse, "10.5", 0.5L);
    EXPECT_EQ(ReadingBudgetLine(inverse, units)
                  .rfind("Reference 10.5 degC: raw reading 4.91 +/- "
                         "0.64 mV (U, k = 2, about 95 % at nu_eff = "
                         "infinite; u(curve) = ",
                         0),
              0u);
    ASSERT_TRUE(inverse.result.budget);
    EXPECT_NEAR(inverse.result.budget->value, 1813.0L / 369, 1e-15L);
    EXPECT_NEAR(inverse.result.budget->combined, 0.322035560128910034L, 1e-15L);
    EXPECT_EQ(Fields(ReadingBudgetLines(inverse, units)[3]),
              (std::vector<std::string>{"reading", "u(Y)", "/", "|P'(x)|", "0.2845528", "mV"}));

    EXPECT_EQ(ReadingBudgetLine(Evaluated(curve, ReadingDirection::Forward, "7", 0), units),
              "Reading 7 mV: refused: the reading 7 lies outside the calibrated range 1 to 6; "
              "extrapolation was not asked for");
    EXPECT_EQ(ReadingBudgetLines(Evaluated(curve, ReadingDirection::Forward, "7", 0), units).size(),
              1u);
}

// Unweighted (0, 1), (1, 3), (2, 7), (3, 13): at x0 = 1 curve sqrt(3/5), scatter sqrt(2),
// reading 4 * 0.5 = 2; u_c^2 = 33/5; the curve and scatter share nu = 2, so
// nu_eff = (33/5)^2 / ((13/5)^2 / 2) = 2178/169 = 12.89; k = 2 covers 93.30 % there (Student's
// t); Student's t at 95 % for it is 2.1623, so U = 5.555.
TEST(ReadingBudgetText, WelchSatterthwaiteOfAnUnweightedCurve) {
    const std::vector<FitPoint> points = Points({0, 1, 2, 3}, {"1", "3", "7", "13"});
    const ReadingCurve curve = CurveForReadings(points, 1, 0, nullptr);
    EXPECT_EQ(ReadingBudgetLine(Evaluated(curve, ReadingDirection::Forward, "1", 0.5L), {}),
              "Reading 1: 4.0 +/- 5.1 (U, k = 2, about 93 % at nu_eff = 12.89; u(curve) = 0.77, "
              "u(reading) = 2, u(common) = 0, u(scatter) = 1.4, u_c = 2.6)");
    EXPECT_EQ(
        ReadingBudgetLine(
            Evaluated(curve, ReadingDirection::Forward, "1", 0.5L, CoverageRule::StudentT95), {}),
        "Reading 1: 4.0 +/- 5.6 (U, k = 2.162, about 95 % at nu_eff = 12.89; u(curve) = "
        "0.77, u(reading) = 2, u(common) = 0, u(scatter) = 1.4, u_c = 2.6)");
}

}  // namespace
}  // namespace vemtra
