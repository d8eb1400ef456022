// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/polynomial_roots.h"

#include <cmath>

#include "core/exact_value.h"

namespace vemtra {
namespace {

int SignAt(const std::vector<mpq_class>& c, long double x) {
    return sgn(HornerExact(c, ExactRational(x)));
}

// The root between a and b (a < b, signs sa and -sa at them, none at either), correctly rounded.
long double Bisect(const std::vector<mpq_class>& c, long double a, long double b, int sa) {
    for (;;) {
        const long double next = std::nextafter(a, b);
        if (next == b) break;
        long double mid = a / 2 + b / 2;
        if (!(mid > a && mid < b)) mid = next;
        const int s = SignAt(c, mid);
        if (s == 0) return mid;
        if (s == sa)
            a = mid;
        else
            b = mid;
    }
    // a and b are neighbours with the root strictly between: the sign at their exact midpoint
    // tells which is nearer; a tie goes to the one with an even significand.
    const mpq_class mid = (ExactRational(a) + ExactRational(b)) / 2;
    const int s = sgn(HornerExact(c, mid));
    if (s == sa) return b;
    if (s != 0) return a;
    int exponent = 0;
    const long double aSignificand = std::scalbn(std::frexp(a, &exponent), 64);
    return std::fmod(aSignificand, 2.0L) == 0 ? a : b;
}

std::vector<long double> Roots(std::vector<mpq_class> c, long double lo, long double hi) {
    std::vector<long double> roots;
    const std::size_t degree = c.size() - 1;
    if (degree == 0) return roots;
    if (degree == 1) {
        const mpq_class root = -c[0] / c[1];
        if (root >= ExactRational(lo) && root <= ExactRational(hi))
            roots.push_back(RoundRational(root));
        return roots;
    }
    std::vector<mpq_class> derivative;
    for (std::size_t k = 1; k <= degree; ++k)
        derivative.push_back(c[k] * static_cast<unsigned long>(k));
    std::vector<long double> cuts = {lo};
    for (const long double x : Roots(derivative, lo, hi))
        if (x > cuts.back() && x < hi) cuts.push_back(x);
    if (hi > lo) cuts.push_back(hi);
    int previous = SignAt(c, cuts[0]);
    if (previous == 0) roots.push_back(cuts[0]);
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const int sign = SignAt(c, cuts[i]);
        if (previous != 0 && sign != 0 && sign != previous)
            roots.push_back(Bisect(c, cuts[i - 1], cuts[i], previous));
        if (sign == 0) roots.push_back(cuts[i]);
        previous = sign;
    }
    return roots;
}

}  // namespace

std::optional<std::vector<long double>> RootsInInterval(const std::vector<mpq_class>& c,
                                                        long double lo, long double hi) {
    std::vector<mpq_class> trimmed = c;
    while (!trimmed.empty() && trimmed.back() == 0) trimmed.pop_back();
    if (trimmed.empty()) return std::nullopt;
    return Roots(trimmed, lo, hi);
}

}  // namespace vemtra
