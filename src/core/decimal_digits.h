// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact decimal digits of an extended value. SignificantDigits (number_text.h) takes a fast
// exact route for everyday magnitudes and this one for the rest.
#include "core/number_text.h"

namespace vemtra {

// The 18 significant digits through the standard library's exact conversion. Slow, but
// exact over the whole range; also the yardstick for the fast route.
DecimalDigits SignificantDigitsByToChars(long double value);

}  // namespace vemtra
