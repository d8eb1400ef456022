// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Least-squares polynomial fit through the normal equations, solved by Gauss-Jordan
// elimination with full pivoting, every operation in extended precision.
#include <array>
#include <cstdint>

#include "core/data_array.h"

namespace vemtra {

// Indices 0 to 30 each; the fit uses rows and columns 1 to n.
using TNormalMatrix = std::array<std::array<long double, 31>, 31>;

// x to the power k (k >= 0) by repeated multiplication, each product rounded.
long double PowerInt(long double x, std::int32_t k);

// Fills b[1..n] and a[1..n][1..n] with the normal equations of points 0..count-1.
void BuildNormalEquations(const TDataArray& x, const TDataArray& y, std::int32_t count,
                          std::int32_t n, TDataArray& b, TNormalMatrix& a);

// Solves a·c = b in place; singular is true when a step met an exact zero pivot.
void GaussJordan(TNormalMatrix& a, std::int32_t n, TDataArray& b, bool& singular);

// Writes the coefficient of x^k into coefficients[k + 1] for k = 0..order. Floating-point
// faults and index violations throw PlatformError.
void PolyFit(const TDataArray& x, const TDataArray& y, std::int32_t count, std::int32_t order,
             TDataArray& coefficients);

}  // namespace vemtra
