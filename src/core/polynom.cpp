// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/polynom.h"

#include <cmath>
#include <utility>

#include "core/fp_check.h"
#include "core/platform_error.h"

namespace vemtra {

namespace {

// The matrix indices run from 0 to 30.
constexpr std::int32_t kMatrixLast = 30;
// The solver's bookkeeping arrays hold indices 1 to 7.
constexpr std::int32_t kSolverLast = 7;

}  // namespace

long double PowerInt(long double x, std::int32_t k) {
    // A negative exponent is a caller's fault; it must not end the program.
    if (k < 0) RaiseRangeCheck();
    if (k == 0) return 1.0L;
    FpClear();
    long double result = x;
    for (std::int32_t i = 1; i < k; ++i) result = result * x;
    FpSettle(result);
    FpCheck();
    return result;
}

void BuildNormalEquations(const TDataArray& x, const TDataArray& y, std::int32_t count,
                          std::int32_t n, TDataArray& b, TNormalMatrix& a) {
    FpClear();
    for (std::int32_t i = 1; i <= n; ++i) {
        if (i > kMatrixLast) RaiseRangeCheck();
        for (std::int32_t j = 1; j <= i; ++j) a[i][j] = 0.0L;
        b[i] = 0.0L;
    }
    if (n < 1) return;

    // Each point's powers are formed once, x^k as the rounded product x^(k-1)·x: the same
    // values as PowerInt gives, without repeating the multiplications for every cell.
    long double power[2 * kMatrixLast - 1];
    for (std::int32_t point = 0; point < count; ++point) {
        if (point >= kDataArraySize) RaiseRangeCheck();
        const long double xp = x[point];
        const long double yp = y[point];
        power[0] = 1.0L;
        for (std::int32_t k = 1; k <= 2 * n - 2; ++k) power[k] = power[k - 1] * xp;
        for (std::int32_t j = 1; j <= n; ++j) {
            b[j] = b[j] + power[j - 1] * yp;
            for (std::int32_t k = 1; k <= j; ++k) a[j][k] = a[j][k] + power[j + k - 2];
        }
        // One test per point finds an overflow at the point that caused it.
        long double last = a[n][n];
        FpSettle(last);
        FpCheck();
    }

    for (std::int32_t i = 2; i <= n; ++i)
        for (std::int32_t j = 1; j <= i - 1; ++j) a[j][i] = a[i][j];
}

void GaussJordan(TNormalMatrix& a, std::int32_t n, TDataArray& b, bool& singular) {
    singular = false;
    if (n > kSolverLast) RaiseRangeCheck();
    FpClear();
    int pivotMark[kSolverLast + 1] = {};
    std::int32_t pivotRowOf[kSolverLast + 1] = {};
    std::int32_t pivotColumnOf[kSolverLast + 1] = {};

    for (std::int32_t i = 1; i <= n; ++i) {
        long double largest = 0.0L;
        std::int32_t row = 0;
        std::int32_t column = 0;
        for (std::int32_t j = 1; j <= n; ++j) {
            if (pivotMark[j] == 1) continue;
            for (std::int32_t k = 1; k <= n; ++k) {
                if (pivotMark[k] != 0) continue;
                // Equality admitted: the later of equal cells wins.
                if (std::fabs(a[j][k]) >= largest) {
                    largest = std::fabs(a[j][k]);
                    row = j;
                    column = k;
                }
            }
        }
        // Only a NaN cell (which compares with nothing) can leave the search empty.
        if (column == 0) throw PlatformError(kInvalidFloatingPointOperation);
        pivotMark[column] = 1;

        if (row != column) {
            for (std::int32_t l = 1; l <= n; ++l) std::swap(a[row][l], a[column][l]);
            std::swap(b[row], b[column]);
        }
        pivotRowOf[i] = row;
        pivotColumnOf[i] = column;
        const std::int32_t c = column;
        if (a[c][c] == 0.0L) {
            singular = true;
            return;
        }

        // One division per step; every other quotient is a product with the reciprocal.
        long double reciprocal = 1.0L / a[c][c];
        a[c][c] = 1.0L;
        for (std::int32_t l = 1; l <= n; ++l) a[c][l] = a[c][l] * reciprocal;
        b[c] = b[c] * reciprocal;

        for (std::int32_t m = 1; m <= n; ++m) {
            if (m == c) continue;
            const long double d = a[m][c];
            a[m][c] = 0.0L;
            for (std::int32_t l = 1; l <= n; ++l) a[m][l] = a[m][l] - a[c][l] * d;
            b[m] = b[m] - b[c] * d;
        }
        FpSettle(reciprocal);
        long double last = b[n];
        FpSettle(last);
        FpCheck();
    }

    for (std::int32_t l = n; l >= 1; --l) {
        if (pivotRowOf[l] == pivotColumnOf[l]) continue;
        for (std::int32_t k = 1; k <= n; ++k)
            std::swap(a[k][pivotRowOf[l]], a[k][pivotColumnOf[l]]);
    }
}

void PolyFit(const TDataArray& x, const TDataArray& y, std::int32_t count, std::int32_t order,
             TDataArray& coefficients) {
    // The work matrix lives in this call's frame, so every way out gives it back.
    TNormalMatrix matrix;
    std::int32_t n = 0;
    if (__builtin_add_overflow(order, 1, &n)) RaiseIntegerOverflow();
    BuildNormalEquations(x, y, count, n, coefficients, matrix);
    bool singular = false;
    GaussJordan(matrix, n, coefficients, singular);
}

}  // namespace vemtra
