// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A value with its expanded uncertainty U as people read it: U to two significant digits and
// the value to the same decimal place (GUM 7.2.6). U is rounded to nearest, but up wherever
// rounding to nearest would lower it by more than 5 % (the accreditation bodies' rule; with two
// digits the nearest never lowers U by more than 4.8 %, so the rule only guards). Machine forms
// (JSON, CSV) keep every digit; coefficients are never rounded to their uncertainty.
//   (-20.0002758022841906609, 0.01275471) -> "-20.000", "0.013"
//   (39.8752629754, 0.01178)              -> "39.875", "0.012"
//   (30.185, 0.3567912554982254577)       -> "30.19", "0.36"
//   (1234.5678, 104.9)                    -> "1230", "100"   (U lowered by 4.7 %: kept)
//   (5.5, 0.99)                           -> "5.50", "0.99"
//   (5.5, 0.996)                          -> "5.5", "1.0"
// And the coverage a factor k gives with nu degrees of freedom (Student's t):
//   CoverageProbability(2, 4)  -> 0.8839 (x (3 - x^2) / 2 with x = 2 / sqrt(8))
//   CoverageText(2, 4)         -> "k = 2, about 88 % at nu = 4"
#include <string>

namespace vemtra {

struct RoundedValue {
    std::string value;        // "" when value or U is not finite or U is not above 0
    std::string uncertainty;  // two significant digits
};

RoundedValue RoundToUncertainty(long double value, long double expanded);

// "value +/- U" (ASCII) from RoundToUncertainty; separator between them, e.g. " \u00b1 ".
std::string ValueWithUncertaintyText(long double value, long double expanded,
                                     const char* separator = " +/- ");

// P(|T| <= k) for Student's t with nu >= 1 degrees of freedom.
long double CoverageProbability(long double k, int nu);

// "about 88 %" for 0.8839; "about 99.5 %", "more than 99.9 %" where "about 100 %" would
// claim certainty.
std::string CoveragePercentText(long double probability);

// "k = 2, about 88 % at nu = 4"; nuName names the degrees of freedom ("nu", or "\u03bd").
std::string CoverageText(long double k, int nu, const char* nuName = "nu");

}  // namespace vemtra
