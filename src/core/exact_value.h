// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 80-bit values as exact rationals and back, for the units that compute with both.
//   ExactRational(0.1L) -> 14757395258967641293 / 2^67 (the binary value of the text "0.1")
//   RoundedMatrix({{1/3}}) -> {{0.333...3L}} (each cell rounded once)
#include <gmpxx.h>

#include <vector>

#include "core/exact_rounding.h"

namespace vemtra {

using RationalMatrix = std::vector<std::vector<mpq_class>>;
using Matrix = std::vector<std::vector<long double>>;

// value * 2^exponent, exactly.
inline mpq_class TimesPowerOfTwo(mpq_class value, long exponent) {
    if (exponent >= 0)
        mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), exponent);
    else
        mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), -exponent);
    return value;
}

// Throws PlatformError for a value that is not finite.
inline mpq_class ExactRational(long double value) {
    const ScaledInteger scaled = ToScaledInteger(value);
    return TimesPowerOfTwo(mpq_class(scaled.integer), scaled.exponent);
}

inline std::vector<mpq_class> ExactRationals(const std::vector<long double>& values) {
    std::vector<mpq_class> result;
    result.reserve(values.size());
    for (const long double value : values) result.push_back(ExactRational(value));
    return result;
}

inline RationalMatrix ExactMatrix(const Matrix& matrix) {
    RationalMatrix result;
    result.reserve(matrix.size());
    for (const auto& row : matrix) result.push_back(ExactRationals(row));
    return result;
}

inline Matrix RoundedMatrix(const RationalMatrix& matrix) {
    Matrix result(matrix.size());
    for (std::size_t i = 0; i < matrix.size(); ++i)
        for (const mpq_class& cell : matrix[i]) result[i].push_back(RoundRational(cell));
    return result;
}

// sum_k c[k] x^k, exactly.
inline mpq_class HornerExact(const std::vector<mpq_class>& c, const mpq_class& x) {
    mpq_class value = 0;
    for (std::size_t k = c.size(); k-- > 0;) value = value * x + c[k];
    return value;
}

}  // namespace vemtra
