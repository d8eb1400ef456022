// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/centred_basis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vemtra {
namespace {

mpz_class Binomial(int n, int k) {
    mpz_class result;
    mpz_bin_uiui(result.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(k));
    return result;
}

mpq_class Power(const mpq_class& x, int n) {
    mpq_class result = 1;
    for (int i = 0; i < n; ++i) result *= x;
    return result;
}

// Eigenvalues of a small symmetric matrix by cyclic Jacobi rotations.
std::vector<long double> Eigenvalues(Matrix a) {
    const std::size_t p = a.size();
    for (int sweep = 0; sweep < 100; ++sweep) {
        long double off = 0, diagonal = 0;
        for (std::size_t i = 0; i < p; ++i) {
            diagonal += a[i][i] * a[i][i];
            for (std::size_t j = i + 1; j < p; ++j) off += a[i][j] * a[i][j];
        }
        if (off <= 1e-40L * diagonal) break;
        for (std::size_t r = 0; r < p; ++r)
            for (std::size_t q = r + 1; q < p; ++q) {
                if (a[r][q] == 0) continue;
                const long double theta = (a[q][q] - a[r][r]) / (2 * a[r][q]);
                long double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                if (theta < 0) t = -t;
                const long double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (std::size_t k = 0; k < p; ++k) {
                    const long double akr = a[k][r], akq = a[k][q];
                    a[k][r] = c * akr - s * akq;
                    a[k][q] = s * akr + c * akq;
                }
                for (std::size_t k = 0; k < p; ++k) {
                    const long double ark = a[r][k], aqk = a[q][k];
                    a[r][k] = c * ark - s * aqk;
                    a[q][k] = s * ark + c * aqk;
                }
            }
    }
    std::vector<long double> values;
    for (std::size_t i = 0; i < p; ++i) values.push_back(a[i][i]);
    return values;
}

}  // namespace

CentredBasis ChooseCentredBasis(long double xMin, long double xMax) {
    CentredBasis basis;
    if (!std::isfinite(xMin) || !std::isfinite(xMax)) return basis;
    basis.centre = xMin / 2 + xMax / 2;
    const long double half = xMax / 2 - xMin / 2;
    if (half > 0) {
        int exponent = 0;
        const long double fraction = std::frexp(half, &exponent);  // half = fraction 2^exponent
        basis.scale = std::ldexp(1.0L, fraction == 0.5L ? exponent - 1 : exponent);
    }
    return basis;
}

RationalMatrix RawToCentred(const CentredBasis& basis, int p) {
    // x^k = (c + h t)^k = sum_j C(k, j) c^(k-j) h^j t^j.
    const mpq_class c = ExactRational(basis.centre), h = ExactRational(basis.scale);
    RationalMatrix t(p, std::vector<mpq_class>(p));
    for (int j = 0; j < p; ++j)
        for (int k = j; k < p; ++k) t[j][k] = Binomial(k, j) * Power(c, k - j) * Power(h, j);
    return t;
}

RationalMatrix CentredToRaw(const CentredBasis& basis, int p) {
    // t^j = ((x - c) / h)^j = sum_k C(j, k) (-c)^(j-k) h^-j x^k.
    const mpq_class c = ExactRational(basis.centre), h = ExactRational(basis.scale);
    RationalMatrix t(p, std::vector<mpq_class>(p));
    for (int k = 0; k < p; ++k)
        for (int j = k; j < p; ++j) t[k][j] = Binomial(j, k) * Power(-c, j - k) / Power(h, j);
    return t;
}

std::vector<mpq_class> Apply(const RationalMatrix& t, const std::vector<mpq_class>& v) {
    std::vector<mpq_class> result(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        for (std::size_t k = 0; k < v.size(); ++k)
            if (t[i][k] != 0) result[i] += t[i][k] * v[k];
    return result;
}

RationalMatrix Congruence(const RationalMatrix& t, const RationalMatrix& c) {
    const std::size_t p = t.size();
    RationalMatrix tc(p, std::vector<mpq_class>(p)), result(p, std::vector<mpq_class>(p));
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t k = 0; k < p; ++k)
            for (std::size_t m = 0; m < p; ++m)
                if (t[i][m] != 0) tc[i][k] += t[i][m] * c[m][k];
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            for (std::size_t k = 0; k < p; ++k)
                if (t[j][k] != 0) result[i][j] += tc[i][k] * t[j][k];
    return result;
}

long double CentredConditionNumber(const std::vector<FitPoint>& points,
                                   const std::vector<long double>& weights, int order) {
    const long double infinity = std::numeric_limits<long double>::infinity();
    if (points.empty()) return infinity;
    long double xMin = points.front().x, xMax = xMin, wMax = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        xMin = std::min(xMin, points[i].x);
        xMax = std::max(xMax, points[i].x);
        if (!weights.empty()) wMax = std::max(wMax, weights[i]);
    }
    const CentredBasis basis = ChooseCentredBasis(xMin, xMax);
    const std::size_t p = static_cast<std::size_t>(order) + 1;
    std::vector<long double> sums(2 * p - 1, 0.0L);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const long double t = (points[i].x - basis.centre) / basis.scale;
        long double term = weights.empty() ? 1.0L : weights[i] / wMax;
        for (long double& sum : sums) {
            sum += term;
            term *= t;
        }
    }
    Matrix normal(p, std::vector<long double>(p));
    for (std::size_t j = 0; j < p; ++j)
        for (std::size_t k = 0; k < p; ++k) normal[j][k] = sums[j + k];
    const std::vector<long double> values = Eigenvalues(normal);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (!(*low > 0)) return infinity;
    return *high / *low;
}

}  // namespace vemtra
