// SPDX-License-Identifier: GPL-3.0-or-later
// The exact determinant and adjugate of integer matrices: worked by hand, and against the
// Leibniz sum over permutations with S adj(S) = det(S) I on random matrices, singular ones and
// ones whose leading entries are zero (so rows must be swapped).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/exact_fit.h"

namespace vemtra {
namespace {

using Matrix = std::vector<std::vector<mpz_class>>;

mpz_class Leibniz(const Matrix& s) {
    const std::size_t p = s.size();
    std::vector<std::size_t> perm(p);
    std::iota(perm.begin(), perm.end(), 0);
    mpz_class sum = 0;
    do {
        int inversions = 0;
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = i + 1; j < p; ++j) inversions += perm[i] > perm[j];
        mpz_class term = inversions % 2 ? -1 : 1;
        for (std::size_t i = 0; i < p; ++i) term *= s[i][perm[i]];
        sum += term;
    } while (std::next_permutation(perm.begin(), perm.end()));
    return sum;
}

TEST(ExactAdjugate, WorkedByHand) {
    struct Case {
        Matrix s;
        long det;
        Matrix adjugate;
    };
    const std::vector<Case> cases = {
        {{{4, 6}, {6, 14}}, 20, {{14, -6}, {-6, 4}}},
        // A zero first pivot: the rows are swapped, and the sign comes back.
        {{{0, 1}, {1, 0}}, -1, {{0, -1}, {-1, 0}}},
        {{{0, 2, 1}, {3, 0, 0}, {1, 1, 1}}, -3, {{0, -1, 0}, {-3, -1, 3}, {3, 2, -6}}},
        {{{7}}, 7, {{1}}},
    };
    for (const Case& c : cases) {
        mpz_class det;
        Matrix adjugate;
        ASSERT_TRUE(AdjugateExact(c.s, det, adjugate));
        EXPECT_EQ(det, c.det);
        EXPECT_EQ(adjugate, c.adjugate);
    }
    mpz_class det = 5;
    Matrix adjugate;
    EXPECT_FALSE(AdjugateExact(Matrix{{1, 2}, {2, 4}}, det, adjugate));
    EXPECT_FALSE(AdjugateExact(Matrix{{0, 0}, {0, 3}}, det, adjugate));
    EXPECT_EQ(det, 5);  // left as it was
    EXPECT_TRUE(adjugate.empty());
}

TEST(ExactAdjugate, MatchesLeibnizAndInvertsOnRandomMatrices) {
    std::mt19937_64 random(2027);
    std::uniform_int_distribution<int> size(1, 6), entry(-4, 4), wide(0, 3);
    for (int trial = 0; trial < 1500; ++trial) {
        const std::size_t p = static_cast<std::size_t>(size(random));
        Matrix s(p, std::vector<mpz_class>(p));
        for (auto& row : s)
            for (auto& value : row) {
                value = entry(random);
                // Some entries far wider than a machine word.
                if (wide(random) == 0) value <<= 200;
            }
        if (trial % 3 == 0)
            for (auto& row : s)
                if (wide(random) != 0) row[0] = 0;  // leading zeros, often singular
        const mpz_class expected = Leibniz(s);
        mpz_class det;
        Matrix adjugate;
        const bool solved = AdjugateExact(s, det, adjugate);
        ASSERT_EQ(solved, expected != 0) << "trial " << trial;
        if (!solved) continue;
        EXPECT_EQ(det, expected) << "trial " << trial;
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = 0; j < p; ++j) {
                mpz_class cell = 0;
                for (std::size_t k = 0; k < p; ++k) cell += s[i][k] * adjugate[k][j];
                EXPECT_EQ(cell, i == j ? det : mpz_class(0)) << "trial " << trial;
            }
    }
}

}  // namespace
}  // namespace vemtra
