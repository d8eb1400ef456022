// SPDX-License-Identifier: GPL-3.0-or-later
// Values with U as GUM 7.2.6 writes them, worked by hand from the rule, and the coverage of k
// against Student's t as printed tables and closed forms give it.
#include "core/value_uncertainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vemtra {
namespace {

TEST(ValueUncertainty, TwoDigitsOfUAndTheValueToTheSamePlace) {
    struct Case {
        long double value, expanded;
        const char* valueText;
        const char* uncertaintyText;
    };
    const Case cases[] = {
        {-20.0002758022841906609L, 0.01275471L, "-20.000", "0.013"},
        {39.8752629754L, 0.01178L, "39.875", "0.012"},
        {30.18512L, 0.3567912554982254577L, "30.19", "0.36"},
        {5.5L, 0.99L, "5.50", "0.99"},
        {5.5L, 0.996L, "5.5", "1.0"},           // 1.0, not 0.10: two digits of the new decade
        {5.5L, 0.0999L, "5.50", "0.10"},        // up across the decade
        {1234.5678L, 104.9L, "1230", "100"},    // nearest lowers U by 4.7 %: kept
        {1234.5678L, 10.49L, "1235", "10"},     // nearest lowers U by 4.7 %: kept
        {1234.5678L, 1.049L, "1234.6", "1.0"},  // the most two digits can lower: 4.7 %
        {1234.5678L, 1.051L, "1234.6", "1.1"},
        {-0.0004L, 0.013L, "0.000", "0.013"},  // no sign on a zero
        {96.0L, 130.0L, "100", "130"},         // rounded to tens
        {-44.0L, 130.0L, "-40", "130"},
        {4.0L, 130.0L, "0", "130"},  // less than half a ten
        {1.5e30L, 2.3e28L, "1.500e+30", "2.3e+28"},
        {2.5e-20L, 1.234e-21L, "2.50e-20", "1.2e-21"},
    };
    for (const Case& c : cases) {
        const RoundedValue rounded = RoundToUncertainty(c.value, c.expanded);
        EXPECT_EQ(rounded.value, c.valueText) << static_cast<double>(c.value);
        EXPECT_EQ(rounded.uncertainty, c.uncertaintyText) << static_cast<double>(c.expanded);
    }
    EXPECT_EQ(ValueWithUncertaintyText(39.8752629754L, 0.01178L), "39.875 +/- 0.012");
}

TEST(ValueUncertainty, NoRoundingWithoutAFinitePositiveU) {
    for (const auto& [value, expanded] :
         {std::pair{1.0L, 0.0L}, {1.0L, -1.0L}, {INFINITY, 1.0L}, {1.0L, INFINITY}, {NAN, 1.0L}})
        EXPECT_EQ(RoundToUncertainty(value, expanded).value, "");
}

TEST(ValueUncertainty, CoverageOfKFromStudentsT) {
    // Two-sided 95 % and 99 % points of printed t-tables (three decimals).
    struct Point {
        int nu;
        long double t, probability;
    };
    const Point table[] = {{1, 12.706L, 0.95L}, {1, 63.657L, 0.99L}, {4, 2.776L, 0.95L},
                           {4, 4.604L, 0.99L},  {30, 2.042L, 0.95L}, {30, 2.750L, 0.99L}};
    for (const Point& p : table)
        EXPECT_NEAR(static_cast<double>(CoverageProbability(p.t, p.nu)),
                    static_cast<double>(p.probability), 1e-4)
            << "nu = " << p.nu << ", t = " << static_cast<double>(p.t);
    // Closed forms at k = 2: nu = 1 (Cauchy) 2 atan(2) / pi; nu = 4 x (3 - x^2) / 2 with
    // x = 2 / sqrt(8).
    EXPECT_NEAR(static_cast<double>(CoverageProbability(2, 1)),
                2 * std::atan(2.0) / std::numbers::pi, 1e-15);
    const double x = 2 / std::sqrt(8.0);
    EXPECT_NEAR(static_cast<double>(CoverageProbability(2, 4)), x * (3 - x * x) / 2, 1e-15);

    EXPECT_EQ(CoverageText(2, 4), "k = 2, about 88 % at nu = 4");
    EXPECT_EQ(CoverageText(2, 1), "k = 2, about 70 % at nu = 1");
    EXPECT_EQ(CoverageText(2, 30), "k = 2, about 95 % at nu = 30");
    EXPECT_EQ(CoverageText(2.776445105L, 4, "\u03bd"), "k = 2.776, about 95 % at \u03bd = 4");
    EXPECT_EQ(CoverageText(40, 30), "k = 40, more than 99.9 % at nu = 30");
}

}  // namespace
}  // namespace vemtra
