// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/largest_eigenvalue.h"

#include <array>

#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr int kMaxSweeps = 60;
constexpr std::size_t kMaxSize = 6;

// GMP floats made once for all the sweeps: a rotation takes about a hundred operations, and a
// temporary of its own for each would cost an allocation apiece.
class Workspace {
  public:
    Workspace(std::size_t size, mp_bitcnt_t precision) : size_(size) {
        for (std::size_t i = 0; i < size; ++i)
            for (std::size_t j = 0; j < size; ++j) mpf_init2(a_[i][j], precision);
        for (mpf_t& t : scratch_) mpf_init2(t, precision);
    }
    ~Workspace() {
        for (std::size_t i = 0; i < size_; ++i)
            for (std::size_t j = 0; j < size_; ++j) mpf_clear(a_[i][j]);
        for (mpf_t& t : scratch_) mpf_clear(t);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    mpf_ptr At(std::size_t i, std::size_t j) { return a_[i][j]; }
    mpf_ptr Scratch(std::size_t k) { return scratch_[k]; }

  private:
    std::size_t size_;
    std::array<std::array<mpf_t, kMaxSize>, kMaxSize> a_;
    std::array<mpf_t, 10> scratch_;
};

}  // namespace

mpf_class LargestEigenvalue(const std::vector<std::vector<mpf_class>>& matrix) {
    const std::size_t p = matrix.size();
    if (p == 0 || p > kMaxSize) RaiseRangeCheck();  // the workspace holds orders up to 5
    const mp_bitcnt_t precision = matrix[0][0].get_prec();
    Workspace w(p, precision);
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j) mpf_set(w.At(i, j), matrix[i][j].get_mpf_t());
    const mpf_class epsilon("1e-70", precision);
    mpf_ptr off = w.Scratch(0), diagonal = w.Scratch(1), term = w.Scratch(2), theta = w.Scratch(3),
            t = w.Scratch(4), c = w.Scratch(5), s = w.Scratch(6), first = w.Scratch(7),
            second = w.Scratch(8), bound = w.Scratch(9);
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        // Stop once the off-diagonal part is negligible against the diagonal.
        mpf_set_ui(off, 0);
        mpf_set_ui(diagonal, 0);
        for (std::size_t i = 0; i < p; ++i) {
            mpf_mul(term, w.At(i, i), w.At(i, i));
            mpf_add(diagonal, diagonal, term);
            for (std::size_t j = i + 1; j < p; ++j) {
                mpf_mul(term, w.At(i, j), w.At(i, j));
                mpf_add(off, off, term);
            }
        }
        mpf_mul(bound, epsilon.get_mpf_t(), epsilon.get_mpf_t());
        mpf_mul(bound, bound, diagonal);
        if (mpf_cmp(off, bound) <= 0) break;
        for (std::size_t r = 0; r < p; ++r) {
            for (std::size_t q = r + 1; q < p; ++q) {
                if (mpf_sgn(w.At(r, q)) == 0) continue;
                // theta = (a_qq - a_rr) / (2 a_rq),
                // t = sign(theta) / (|theta| + sqrt(theta^2 + 1)),
                // c = 1 / sqrt(t^2 + 1), s = t c.
                mpf_mul_ui(term, w.At(r, q), 2);
                mpf_sub(theta, w.At(q, q), w.At(r, r));
                mpf_div(theta, theta, term);
                mpf_mul(term, theta, theta);
                mpf_add_ui(term, term, 1);
                mpf_sqrt(term, term);
                mpf_abs(t, theta);
                mpf_add(t, t, term);
                mpf_ui_div(t, 1, t);
                if (mpf_sgn(theta) < 0) mpf_neg(t, t);
                mpf_mul(term, t, t);
                mpf_add_ui(term, term, 1);
                mpf_sqrt(term, term);
                mpf_ui_div(c, 1, term);
                mpf_mul(s, t, c);
                // Columns r and q, then rows r and q: (x, y) becomes (c x - s y, s x + c y).
                auto rotate = [&](mpf_ptr x, mpf_ptr y) {
                    mpf_set(first, x);
                    mpf_set(second, y);
                    mpf_mul(term, s, second);
                    mpf_mul(x, c, first);
                    mpf_sub(x, x, term);
                    mpf_mul(term, c, second);
                    mpf_mul(y, s, first);
                    mpf_add(y, y, term);
                };
                for (std::size_t k = 0; k < p; ++k) rotate(w.At(k, r), w.At(k, q));
                for (std::size_t k = 0; k < p; ++k) rotate(w.At(r, k), w.At(q, k));
            }
        }
    }
    mpf_class largest(w.At(0, 0), precision);
    for (std::size_t i = 1; i < p; ++i)
        if (mpf_cmp(w.At(i, i), largest.get_mpf_t()) > 0) mpf_set(largest.get_mpf_t(), w.At(i, i));
    return largest;
}

}  // namespace vemtra
