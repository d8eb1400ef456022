// SPDX-License-Identifier: GPL-3.0-or-later
// vemtra-calc's evidence options as a process: they add after the report and never change it,
// the exact coefficients, readings with their uncertainty or refusal, and the self-test.
#include <gtest/gtest.h>

#include "calc_process.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;

class EvidenceCommandTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // y = 1 + x + x^2 at x = 0..3: exact at order 2, residuals ±1 at order 1.
        points_ = File("points.CID", "; parabola\r\n0 1\r\n1 3\r\n2 7\r\n3 13\r\n");
    }
    std::string points_;
};

TEST_F(EvidenceCommandTest, BlocksFollowTheUntouchedReport) {
    const CalcOutcome report = RunCalc({"--order", "1", points_});
    ASSERT_EQ(report.status, 0);
    const CalcOutcome evidence =
        RunCalc({"--order", "1", "--evidence", "--evaluate", "1.5", "--", points_});
    EXPECT_EQ(evidence.status, 0) << evidence.err;
    ASSERT_TRUE(evidence.out.starts_with(report.out));
    const std::string added = evidence.out.substr(report.out.size());
    // The exact line 4x, s = √2, the order comparison recommending the parabola, and the
    // reading 1.5: 6 ± 2√(5/2).
    for (const char* part :
         {"Fit evidence: order 1, n = 4 points, p = 2 parameters, nu = 2 degrees of freedom\r\n",
          "A[1]         4.00000000000000000000e+00   4.00000000000000000000e+00         19  "
          "6.324555e-01\r\n",
          "Residual standard deviation s = sqrt(RSS / nu): 1.414213562\r\n",
          "Recommended order: 2 ",
          // 2 sqrt(5/2) = 3.16 to two digits; k = 2 covers 2 / sqrt(6) = 82 % at nu = 2.
          "Reading 1.5: 6.0 +/- 3.2 (U, k = 2, about 82 % at nu = 2; u(curve) = 0.71, "
          "u(prediction) = 1.6)\r\n"})
        EXPECT_NE(added.find(part), std::string::npos) << part << "\n" << added;

    const CalcOutcome orders = RunCalc({points_, "--compare-orders"});
    EXPECT_EQ(orders.status, 0);
    EXPECT_NE(orders.out.find("Order comparison"), std::string::npos);
    EXPECT_EQ(orders.out.find("Fit evidence"), std::string::npos);
}

TEST_F(EvidenceCommandTest, ExactCoefficients) {
    // The normal equations miss 1 and 2 by one unit in the last place; the exact fit does not.
    const std::string line = (folder_ / "line.CID").string();
    WriteBytes(line, "0 1\n1 3\n2 5\n");
    const CalcOutcome exact = RunCalc({"--coefficients", "--exact", "--order", "1", line});
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.out, "A[0] = 1.00000000000000000000e+00\nA[1] = 2.00000000000000000000e+00\n");

    const std::string twoValues = (folder_ / "two.CID").string();
    WriteBytes(twoValues, "1 1\n1 2\n2 5\n2 6\n");
    const CalcOutcome singular = RunCalc({"--coefficients", "--exact", twoValues});
    EXPECT_EQ(singular.status, 3);
    EXPECT_EQ(singular.out, "");
    EXPECT_NE(singular.err.find("fewer distinct rawdata values than coefficients"),
              std::string::npos);
}

TEST_F(EvidenceCommandTest, ReadingsOutsideTheRangeAreRefusedUnlessExtrapolating) {
    const CalcOutcome refused =
        RunCalc({"--coefficients", "--order", "1", "--evaluate", "4", "-1", "2", points_});
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.out.find("Reading 4: refused: the reading 4 lies outside the calibrated "
                               "range 0 to 3"),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("Reading -1: refused"), std::string::npos);
    // At x = 2: h = 3/10, U = 2 sqrt(2 (1 + 3/10)) = 3.22.
    EXPECT_NE(refused.out.find("Reading 2: 8.0 +/- 3.2 (U, k = 2, "), std::string::npos)
        << refused.out;

    const CalcOutcome extrapolated = RunCalc({"--coefficients", "--order", "1", "--evaluate", "4",
                                              "--extrapolate", "--coverage=t95", points_});
    EXPECT_EQ(extrapolated.status, 0);
    // At x = 4: h = 3/2, u = sqrt(2 (1 + 3/2)) = sqrt(5); t = 4.303 for 95 % at nu = 2.
    EXPECT_NE(
        extrapolated.out.find("Reading 4: 16.0 +/- 9.6 (U, k = 4.303, about 95 % at nu = 2; "),
        std::string::npos)
        << extrapolated.out;
    EXPECT_NE(extrapolated.out.find("), extrapolated\n"), std::string::npos) << extrapolated.out;
}

TEST_F(EvidenceCommandTest, SelfTestPassesFromAnywhere) {
    // No files: the data are in the program.
    const std::string output = (folder_ / "selftest.txt").string();
    const CalcOutcome outcome = RunCalc({"--selftest", "--output", output});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string table = ReadBytes(output);
    EXPECT_NE(table.find("Wampler5  B0      1.00000000000000"), std::string::npos) << table;
    EXPECT_NE(table.find("PASSED: 7 of 7 sets"), std::string::npos);
}

}  // namespace
}  // namespace vemtra::cli::testing
