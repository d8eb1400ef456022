// The compiled-in self-test: every set passes with the exact method, and the table tells the
// report's method apart from it where the normal equations lose digits.
#include "core/self_test.h"

#include <gtest/gtest.h>

namespace vemtra {
namespace {

TEST(SelfTest, ExactMethodMeetsTheCertifiedDigitsOnEverySet) {
    const SelfTestResult result = RunSelfTest();
    EXPECT_TRUE(result.passed);
    std::vector<std::string> names;
    for (const SelfTestSet& set : result.sets) {
        names.push_back(set.name);
        EXPECT_TRUE(set.passed) << set.name;
        // Coefficients, their standard deviations and s.
        ASSERT_EQ(set.values.size(), 2u * (set.degree + 1) + 1) << set.name;
        for (const SelfTestValue& value : set.values)
            EXPECT_GE(value.exactDigits, 14.0) << set.name << " " << value.name;
    }
    const std::vector<std::string> expected = {"Norris",   "Pontius",  "Wampler1", "Wampler2",
                                               "Wampler3", "Wampler4", "Wampler5"};
    EXPECT_EQ(names, expected);

    // Wampler4's x coefficient: the normal equations in 80 bits keep about 10 digits.
    const SelfTestValue& b1 = result.sets[5].values[1];
    ASSERT_EQ(b1.name, "B1");
    ASSERT_TRUE(b1.reportDigits);
    EXPECT_LT(*b1.reportDigits, 11.0);
    EXPECT_GT(*b1.reportDigits, 9.0);

    const std::string text = SelfTestText(result);
    EXPECT_NE(text.find("PASSED: 7 of 7 sets"), std::string::npos) << text;
    EXPECT_EQ(text.find("DIFFERENT"), std::string::npos) << text;
}

}  // namespace
}  // namespace vemtra
