// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact least squares of binary points. Every x and y the run read is an integer times a
// power of two, so with x = X * 2^ex and y = Y * 2^ey over common exponents the normal
// equations become integer equations, S c = b with S[j][k] = sum X^(j+k) and
// b[k] = sum X^k Y, and their solution is c = adj(S) b / det(S). All coefficients then share
// the denominator det(S), and so do the residuals:
//   A[k] = numerator[k] / det * 2^(ey - k ex),   r_i = R_i / det * 2^ey,
//   R_i = det * Y_i - sum_k numerator[k] X_i^k  (an integer).
// Example: points (0, 1), (1, 3), (2, 7), (3, 13) at order 1: S = [[4, 6], [6, 14]],
// b = (24, 62), det = 20, numerators (0, 80): A = (0, 4); R = (20, -20, -20, 20).
#include <gmpxx.h>

#include <optional>
#include <vector>

#include "core/calculation_run.h"
#include "core/fixed_integer.h"

namespace vemtra {

constexpr int kMaxEvidenceOrder = 5;

// Beyond these sizes of the scaled integers the exact evidence is not computed: its cost grows
// with the square of their length, and values that span more than 2^256 in magnitude
// (1e77) are not a calibration. Ordinary data need well under 100 bits.
constexpr long kMaxScaledXBits = 320;
constexpr long kMaxScaledYBits = 4160;

// The points as integers, with the sums every order up to 5 needs.
struct ScaledPoints {
    bool tooWide = false;  // a scaled integer beyond the sizes above: nothing else is filled
    long ex = 0, ey = 0;
    // X_i, Y_i, each spanning at most 64 bits (IntegerOf gives GMP's form): thousands of big
    // integers would cost more than the sums.
    std::vector<BinaryFactor> x, y;
    std::vector<mpz_class> powerSums;   // sum_i X_i^k, k = 0..10
    std::vector<mpz_class> momentSums;  // sum_i X_i^k Y_i, k = 0..5
    mpz_class sumY, sumY2;
    long xBits = 0, yBits = 0;  // |X_i| < 2^xBits, |Y_i| < 2^yBits
    int distinct = 0;           // distinct x values
    long double xMin = 0, xMax = 0;
};
// Throws PlatformError for a value that is not finite. The sums are taken in fixed-width words
// where they fit (core/fixed_integer.h), in GMP's integers otherwise or without wordSums: the
// same integers either way.
ScaledPoints ScalePoints(const std::vector<FitPoint>& points, bool wordSums = true);

// sum_k coefficients[k] x^k by Horner's rule, exactly.
void HornerInteger(const std::vector<mpz_class>& coefficients, const mpz_class& x,
                   mpz_class& value);

// det(S) and adj(S) = det(S) S^-1 of a square integer matrix, exactly; false (nothing written)
// when S is singular. Example: [[4, 6], [6, 14]] gives det 20 and adj [[14, -6], [-6, 4]].
bool AdjugateExact(const std::vector<std::vector<mpz_class>>& matrix, mpz_class& det,
                   std::vector<std::vector<mpz_class>>& adjugate);

// The exact fit of one order; det == 0 when singular (then nothing else is filled).
struct ExactSolution {
    int p = 0;  // parameters
    mpz_class det;
    std::vector<mpz_class> numerator;              // p values
    std::vector<std::vector<mpz_class>> adjugate;  // adj(S) = det * S^-1, p x p
    std::vector<mpz_class> residual;               // R_i, when asked for
    mpz_class largestAbsResidual;                  // max |R_i|
    mpz_class rssNumerator;                        // sum R_i^2; RSS = that / det^2 * 2^(2 ey)
    std::size_t largestResidual = 0;               // index of the first largest |R_i|
};
// What SolveExact finds of the residuals: every R_i, only the largest |R_i| and its first index,
// or nothing (for a caller whose own loop over the points finds the largest).
enum class Residuals { All, Largest, None };
ExactSolution SolveExact(const ScaledPoints& points, int order,
                         Residuals residuals = Residuals::All);

// The greatest common divisor of det (nonzero) and the values, positive: dividing both by it
// keeps every ratio value / det and makes the integers shorter.
mpz_class CommonDivisor(const mpz_class& det, const std::vector<mpz_class>& values);

// What evaluating a new reading needs of the fit, kept with the evidence.
struct ExactFitState {
    long ex = 0, ey = 0;
    int nu = 0;
    ExactSolution solution;  // without the residuals
};

// TSS * n / 2^(2 ey) = n sum Y^2 - (sum Y)^2, an integer.
mpz_class TotalSquaresTimesN(const ScaledPoints& points);

// 1 - (RSS / nu) / (TSS / (n - 1)); none when nu == 0 or TSS == 0.
std::optional<long double> AdjustedRSquared(const ScaledPoints& points,
                                            const ExactSolution& solution, int nu);

// The largest |r_i|, rounded.
long double MaxAbsDifference(const ScaledPoints& points, const ExactSolution& solution);

// Condition number of the normal matrix X'X in the fit's units (2-norm): the largest
// eigenvalue of X'X times the largest of its inverse, both by Jacobi rotations in 256-bit
// floating point.
long double NormalConditionNumber(const ScaledPoints& points, const ExactSolution& solution);

}  // namespace vemtra
