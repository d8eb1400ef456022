// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Floating-point faults become the platform's errors where they occur. The x87 status
// flags are cleared before a checked stretch and tested after it.
#include <cfenv>

namespace vemtra {

inline void FpClear() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Throws PlatformError for an overflow, a division by zero or an invalid operation flagged
// since the last FpClear. An overflow is named first: with finite inputs it is the first
// fault, and an invalid operation after it is only its consequence.
void FpCheck();

// GCC moves x87 arithmetic past fetestexcept at -O1 and above; passing each result through
// this barrier before FpCheck pins the computation in front of the test.
inline void FpSettle(long double& value) {
    asm volatile("" : "+t"(value));
}

}  // namespace vemtra
