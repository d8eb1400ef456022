// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real roots of a polynomial with exact (binary) coefficients inside a closed interval,
// each correctly rounded to 80 bits. The roots of the derivative (found the same way, down to
// a line) cut the interval into monotone pieces; a piece whose ends differ in sign holds one
// root, found by bisection with exact signs until its two 80-bit neighbours are known, then
// the nearer one taken (the sign at their exact midpoint decides).
//   x^2 - 2 on [0, 4]   -> {sqrt(2)} (the 80-bit value nearest it)
//   x^2 - 2 on [-4, 4]  -> {-sqrt(2), sqrt(2)}
//   x^2 + 1 on [-4, 4]  -> {}
//   0 on [0, 1]         -> none (every point is a root)
// A root where the polynomial only touches zero is found when it lies at an 80-bit value of a
// root of the derivative; one that lies between two 80-bit values may be missed.
#include <gmpxx.h>

#include <optional>
#include <vector>

namespace vemtra {

// c[k]: coefficient of x^k. lo <= hi, both finite.
std::optional<std::vector<long double>> RootsInInterval(const std::vector<mpq_class>& c,
                                                        long double lo, long double hi);

}  // namespace vemtra
