// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fp_check.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/platform_error.h"

namespace vemtra {
namespace {

// Volatile operands keep the compiler from folding the faulting operations away.
volatile long double gLargest = std::numeric_limits<long double>::max();
volatile long double gTiny = std::numeric_limits<long double>::denorm_min();
volatile long double gZero = 0.0L;
volatile long double gThree = 3.0L;

// Each operation's result goes through the barrier, as the fit does, so that the test below
// comes after the operation also in the optimised build. The operation is inlined here, where
// the compiler would otherwise be free to move it past the test.
template <typename Operation>
std::string CheckAfter(Operation operation) {
    FpClear();
    long double result = operation();
    FpSettle(result);
    try {
        FpCheck();
    } catch (const PlatformError& error) {
        return error.what();
    }
    return "";
}

TEST(FpCheck, EachFaultGivesItsMessage) {
    EXPECT_EQ(CheckAfter([] { return gLargest * 2.0L; }), kFloatingPointOverflow);
    EXPECT_EQ(CheckAfter([] { return 1.0L / gZero; }), kFloatingPointDivisionByZero);
    EXPECT_EQ(CheckAfter([] { return gZero / gZero; }), kInvalidFloatingPointOperation);
    // The invalid operation is only the overflow's consequence.
    EXPECT_EQ(CheckAfter([] { return gLargest * 4.0L - gLargest * 4.0L; }), kFloatingPointOverflow);
    EXPECT_EQ(CheckAfter([] { return 1.0L / gThree; }), "") << "inexact";
    EXPECT_EQ(CheckAfter([] { return gTiny / gThree; }), "") << "underflow";
}

TEST(FpCheck, ReportedFaultIsClearedAndEarlierFlagsAreClearedByFpClear) {
    EXPECT_EQ(CheckAfter([] { return gLargest * 2.0L; }), kFloatingPointOverflow);
    EXPECT_NO_THROW(FpCheck());
    long double stale = gLargest * 2.0L;
    FpSettle(stale);
    FpClear();
    EXPECT_NO_THROW(FpCheck());
}

}  // namespace
}  // namespace vemtra
