// SPDX-License-Identifier: GPL-3.0-or-later
// Cases that fuzzing brought up, kept so that they stay as they are.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "core/report.h"

namespace vemtra {
namespace {

// A negative value too small to be normal has no digits and so no sign in its number text,
// while the "+" goes only before values that are not negative: the coefficient line then has
// neither sign in column 11, and the reference and calculated fields show a bare "0". (The
// fit gives such a coefficient for references like 1e-4940 and -2e-4945.)
TEST(FuzzRegression, NegativeDenormalsPrintAsZeroWithoutSign) {
    const long double negativeDenormal = -LDBL_TRUE_MIN * 3;
    ASSERT_EQ(std::fpclassify(negativeDenormal), FP_SUBNORMAL);
    EXPECT_EQ(CoefficientLine(0, negativeDenormal), "   A[0] = 0.00000000E+0");
    EXPECT_EQ(CoefficientLine(1, -0.0L), "   A[1] = +0.00000000E+0");
    EXPECT_EQ(TableRow(2, 2, negativeDenormal, negativeDenormal, 0.0L, false),
              "  2:             2             0             0     +0.000000");
}

}  // namespace
}  // namespace vemtra
