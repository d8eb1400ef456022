// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fp_check.h"

#include "core/platform_error.h"

namespace vemtra {

// Turns sticky exception flags into at most one throw; underflow and inexact results pass.
void FpCheck() {
    const int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
    if (raised == 0) return;
    // Cleared before throwing, or the next check would report this fault again.
    FpClear();
    if (raised & FE_OVERFLOW) throw PlatformError(kFloatingPointOverflow);
    if (raised & FE_DIVBYZERO) throw PlatformError(kFloatingPointDivisionByZero);
    throw PlatformError(kInvalidFloatingPointOperation);
}

}  // namespace vemtra
