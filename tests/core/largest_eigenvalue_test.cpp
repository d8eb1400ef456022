// SPDX-License-Identifier: GPL-3.0-or-later
// The largest eigenvalue by Jacobi rotations against closed forms worked at twice the precision.
#include "core/largest_eigenvalue.h"

#include <gtest/gtest.h>

namespace vemtra {
namespace {

constexpr mp_bitcnt_t kBits = 256;

using Matrix = std::vector<std::vector<mpf_class>>;

Matrix Of(const std::vector<std::vector<double>>& values) {
    Matrix m;
    for (const auto& row : values) {
        m.emplace_back();
        for (const double v : row) m.back().emplace_back(v, kBits);
    }
    return m;
}

// |a - b| / |b| below 10^-70, the rotations' stopping rule.
bool Close(const mpf_class& a, const mpf_class& b) {
    const mpf_class error(abs(a - b) / abs(b), 2 * kBits);
    return error < mpf_class("1e-70", 2 * kBits);
}

TEST(LargestEigenvalue, MatchesClosedForms) {
    // [[a, b], [b, c]]: (a + c) / 2 + sqrt(((a - c) / 2)^2 + b^2).
    const std::vector<std::vector<double>> pairs = {
        {2, 1, 2}, {1, 0, 5}, {1e30, 3e14, 1}, {-4, 7, 9}, {1, 1e-20, 1}};
    for (const auto& v : pairs) {
        const mpf_class a(v[0], 2 * kBits), b(v[1], 2 * kBits), c(v[2], 2 * kBits);
        const mpf_class half((a - c) / 2, 2 * kBits);
        const mpf_class expected((a + c) / 2 + sqrt(half * half + b * b), 2 * kBits);
        const mpf_class found = LargestEigenvalue(Of({{v[0], v[1]}, {v[1], v[2]}}));
        EXPECT_TRUE(Close(found, expected)) << v[0] << " " << v[1] << " " << v[2];
        EXPECT_EQ(found.get_prec(), kBits);
    }
    // The 4 x 4 matrix of ones: eigenvalues 4, 0, 0, 0; a diagonal one: its largest entry.
    Matrix ones(4, std::vector<mpf_class>(4, mpf_class(1, kBits)));
    EXPECT_TRUE(Close(LargestEigenvalue(ones), mpf_class(4, 2 * kBits)));
    EXPECT_EQ(LargestEigenvalue(Of({{3, 0, 0}, {0, 8, 0}, {0, 0, -2}})), 8);
}

}  // namespace
}  // namespace vemtra
