// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>

namespace vemtra {

// 6145 extended values, indices 0 to 6144: points from slot 0, coefficients from slot 1.
inline constexpr int kDataArraySize = 6145;
using TDataArray = std::array<long double, kDataArraySize>;

}  // namespace vemtra
