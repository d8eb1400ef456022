// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The largest eigenvalue of a small symmetric matrix of GMP floats, by cyclic Jacobi rotations
// at the matrix's 256-bit precision: the condition numbers of core/exact_fit.h.
// Example: [[2, 1], [1, 2]] gives 3 (the eigenvalues are 1 and 3).
#include <gmpxx.h>

#include <vector>

namespace vemtra {

// Every value of the same precision; the result has that precision too. At most 6 x 6 (order 5);
// a larger or empty matrix is a range check error.
mpf_class LargestEigenvalue(const std::vector<std::vector<mpf_class>>& matrix);

}  // namespace vemtra
