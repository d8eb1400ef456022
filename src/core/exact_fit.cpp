// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exact_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/exact_rounding.h"
#include "core/fixed_integer.h"
#include "core/largest_eigenvalue.h"
#include "core/platform_error.h"
#include "core/residual_filter.h"

namespace vemtra {
namespace {

constexpr int kMaxPower = 2 * kMaxEvidenceOrder;
constexpr mp_bitcnt_t kFloatBits = 256;

mpf_class ScaledFloat(const mpz_class& integer, long exponent) {
    mpf_class value(integer, kFloatBits);
    if (exponent >= 0)
        mpf_mul_2exp(value.get_mpf_t(), value.get_mpf_t(), static_cast<mp_bitcnt_t>(exponent));
    else
        mpf_div_2exp(value.get_mpf_t(), value.get_mpf_t(), static_cast<mp_bitcnt_t>(-exponent));
    return value;
}

// A finite value as significand * 2^lowest with an odd significand (0 for zero), and the
// exponent just above its highest bit: what ToScaledInteger gives, without a big integer.
struct BinaryParts {
    std::uint64_t significand = 0;
    long lowest = 0, top = 0;
    bool negative = false;
};

// Read from the x87 format itself (64-bit significand with its leading bit, then sign and
// 15-bit biased exponent): thousands of values cost no frexp/ldexp each.
inline BinaryParts PartsOf(long double value) {
    BinaryParts parts;
    const ExtendedBits bits = ExtendedBitsOf(value);
    if (bits.biased == kExtendedNotFinite) RaiseNotFinite();
    const std::uint64_t significand = bits.significand;
    const long biased = bits.biased;
    if (significand == 0) return parts;
    // The weight of the significand's last bit; denormals share the lowest exponent.
    const long last = (biased == 0 ? 1 : biased) - 16383 - 63;
    const int zeros = __builtin_ctzll(significand);
    parts.significand = significand >> zeros;
    parts.lowest = last + zeros;
    parts.top = last + 64 - __builtin_clzll(significand);
    parts.negative = bits.negative;
    return parts;
}

// The largest |R_i| and its first index as the loop below finds them, in fixed-width words
// (core/fixed_integer.h). The width holds every R_i / f, as |R_i| <= sqrt(sum R^2) =
// sqrt(rssNum), and det Y_i / f, so v / f = (det Y_i - R_i) / f too. False when that takes more
// words than there are.
bool LargestResidualInWords(const ScaledPoints& points, ExactSolution& solution) {
    if (sgn(solution.rssNumerator) < 0) return false;
    // R = f r' with the common divisor f of det and the numerators: the same order of |R_i|.
    const mpz_class f = CommonDivisor(solution.det, solution.numerator);
    const mpz_class reducedDet = solution.det / f;
    auto bits = [](const mpz_class& v) {
        return static_cast<long>(mpz_sizeinbase(v.get_mpz_t(), 2));
    };
    const long rBits = (bits(solution.rssNumerator) + 1) / 2 - (bits(f) - 1);
    const int words = WordsFor(std::max(bits(reducedDet) + points.yBits, rBits) + 1);
    if (words == 0) return false;
    FixedInteger det(words), v(words), r(words), largest(words);
    det.Assign(reducedDet);
    std::vector<FixedInteger> numerator;
    for (const mpz_class& c : solution.numerator) numerator.emplace_back(words).Assign(c / f);
    for (std::size_t i = 0; i < points.y.size(); ++i) {
        const BinaryFactor& x = points.x[i];
        v.Horner(numerator, x);
        r = det;
        r.Multiply(points.y[i]);
        r.Subtract(v);
        if (i == 0 || r.ExceedsMagnitude(largest)) {
            largest = r;
            if (largest.IsNegative()) largest.Negate();
            solution.largestResidual = i;
        }
    }
    largest.ToMpz(solution.largestAbsResidual);  // a magnitude already
    solution.largestAbsResidual *= f;
    return true;
}

// A value of ScalePoints (|value| < 2^bits, bits < 127) as a native integer.
Int128 NativeOf(const BinaryFactor& factor) {
    const Int128 magnitude =
        static_cast<Int128>(static_cast<Uint128>(factor.significand) << factor.shift);
    return factor.negative ? -magnitude : magnitude;
}

void NativeToMpz(Int128 value, mpz_class& out) {
    const Uint128 magnitude =
        value < 0 ? -static_cast<Uint128>(value) : static_cast<Uint128>(value);
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(magnitude),
                                    static_cast<std::uint64_t>(magnitude >> 64)};
    mpz_import(out.get_mpz_t(), 2, -1, sizeof words[0], 0, 0, words);
    if (value < 0) mpz_neg(out.get_mpz_t(), out.get_mpz_t());
}

// The sums of ScalePoints in fixed-width words (core/fixed_integer.h), wide enough for
// n 2^(10 xBits), n 2^(5 xBits + yBits) and n 2^(2 yBits); false when they would need more
// words than there are. The lowest powers and moments, while n times them stays below 2^126,
// are summed in native 128-bit integers: for raw readings of a few digits most of the eleven
// powers then take a machine multiply, not a loop over words.
bool SumsInWords(ScaledPoints& scaled) {
    const long count = static_cast<long>(scaled.x.size());
    const long countBits = count == 0 ? 0 : 64 - __builtin_clzll(static_cast<unsigned long>(count));
    const long widest =
        std::max({kMaxPower * scaled.xBits, kMaxEvidenceOrder * scaled.xBits + scaled.yBits,
                  2 * scaled.yBits});
    const int words = WordsFor(widest + countBits);
    if (words == 0) return false;
    // The highest k with n X^k (and n X^k Y) below 2^126; -1 when not even k = 0 is native.
    constexpr long kNativeBits = 126;
    auto nativeUpTo = [&](long base, int most) -> int {
        if (base + countBits > kNativeBits) return -1;
        if (scaled.xBits > 63) return 0;  // X takes more than one word
        if (scaled.xBits == 0) return most;
        return static_cast<int>(
            std::min<long>(most, (kNativeBits - countBits - base) / scaled.xBits));
    };
    const int nativePowers = nativeUpTo(0, kMaxPower);
    const int nativeMoments = nativeUpTo(scaled.yBits, kMaxEvidenceOrder);
    std::vector<Int128> powerNative(kMaxPower + 1, 0), momentNative(kMaxEvidenceOrder + 1, 0);
    Int128 sumYNative = 0;
    std::vector<FixedInteger> powerSums(kMaxPower + 1, FixedInteger(words)),
        momentSums(kMaxEvidenceOrder + 1, FixedInteger(words));
    FixedInteger sumY(words), sumY2(words), power(words), term(words);
    for (std::size_t i = 0; i < scaled.x.size(); ++i) {
        const BinaryFactor &x = scaled.x[i], &y = scaled.y[i];
        // X^k and X^k Y by repeated multiplication with X (one word, as a rule).
        const Int128 xNative = nativePowers > 0 ? NativeOf(x) : 0;
        Int128 p = 1;
        for (int k = 0; k <= nativePowers; ++k) {
            if (k > 0) p *= xNative;
            powerNative[static_cast<std::size_t>(k)] += p;
        }
        power.Assign(p);
        for (int k = nativePowers + 1; k <= kMaxPower; ++k) {
            power.Multiply(x);
            powerSums[static_cast<std::size_t>(k)].Add(power);
        }
        if (nativeMoments >= 0) {
            Int128 t = NativeOf(y);
            sumYNative += t;
            for (int k = 0; k <= nativeMoments; ++k) {
                if (k > 0) t *= xNative;
                momentNative[static_cast<std::size_t>(k)] += t;
            }
            term.Assign(t);
        } else {
            term.AssignFactor(y);
            sumY.Add(term);
        }
        for (int k = nativeMoments + 1; k <= kMaxEvidenceOrder; ++k) {
            if (k > 0) term.Multiply(x);
            momentSums[static_cast<std::size_t>(k)].Add(term);
        }
        term.AssignFactor(y);
        term.Multiply(y);
        sumY2.Add(term);
    }
    // Each sum from where it was taken: native up to `native`, in words above.
    auto collect = [](const std::vector<Int128>& inNative, const std::vector<FixedInteger>& inWords,
                      int native, std::vector<mpz_class>& out) {
        out.resize(inWords.size());
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (static_cast<int>(k) <= native)
                NativeToMpz(inNative[k], out[k]);
            else
                inWords[k].ToMpz(out[k]);
        }
    };
    collect(powerNative, powerSums, nativePowers, scaled.powerSums);
    collect(momentNative, momentSums, nativeMoments, scaled.momentSums);
    if (nativeMoments >= 0)
        NativeToMpz(sumYNative, scaled.sumY);
    else
        sumY.ToMpz(scaled.sumY);
    sumY2.ToMpz(scaled.sumY2);
    return true;
}

}  // namespace

void HornerInteger(const std::vector<mpz_class>& coefficients, const mpz_class& x,
                   mpz_class& value) {
    value = 0;
    if (mpz_fits_slong_p(x.get_mpz_t())) {  // the usual raw readings: a one-word multiplier
        const long small = mpz_get_si(x.get_mpz_t());
        for (std::size_t k = coefficients.size(); k-- > 0;) {
            mpz_mul_si(value.get_mpz_t(), value.get_mpz_t(), small);
            mpz_add(value.get_mpz_t(), value.get_mpz_t(), coefficients[k].get_mpz_t());
        }
        return;
    }
    for (std::size_t k = coefficients.size(); k-- > 0;) {
        mpz_mul(value.get_mpz_t(), value.get_mpz_t(), x.get_mpz_t());
        mpz_add(value.get_mpz_t(), value.get_mpz_t(), coefficients[k].get_mpz_t());
    }
}

bool AdjugateExact(const std::vector<std::vector<mpz_class>>& matrix, mpz_class& det,
                   std::vector<std::vector<mpz_class>>& adjugate) {
    // Fraction-free Gauss-Jordan on [S | I]: after step k every entry is a minor of order k + 1
    // of the row-swapped matrix, so each division by the previous pivot is exact, and at the end
    // the left block is d I and the right block d S^-1 (d the last pivot, det(S) up to the swaps'
    // sign). Integers throughout: no rationals to reduce by their gcd after every operation.
    const std::size_t p = matrix.size();
    std::vector<std::vector<mpz_class>> a(p, std::vector<mpz_class>(2 * p));
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = 0; j < p; ++j) a[i][j] = matrix[i][j];
        a[i][p + i] = 1;
    }
    mpz_class previous = 1, product;
    bool swapped = false;
    for (std::size_t col = 0; col < p; ++col) {
        std::size_t pivot = col;
        while (pivot < p && a[pivot][col] == 0) ++pivot;
        if (pivot == p) return false;
        if (pivot != col) {
            std::swap(a[pivot], a[col]);
            swapped = !swapped;
        }
        const std::vector<mpz_class>& head = a[col];
        for (std::size_t i = 0; i < p; ++i) {
            if (i == col) continue;
            std::vector<mpz_class>& row = a[i];
            for (std::size_t j = 0; j < 2 * p; ++j) {
                if (j == col) continue;
                // row[j] = (head[col] row[j] - row[col] head[j]) / previous
                mpz_mul(product.get_mpz_t(), row[col].get_mpz_t(), head[j].get_mpz_t());
                mpz_mul(row[j].get_mpz_t(), row[j].get_mpz_t(), head[col].get_mpz_t());
                mpz_sub(row[j].get_mpz_t(), row[j].get_mpz_t(), product.get_mpz_t());
                mpz_divexact(row[j].get_mpz_t(), row[j].get_mpz_t(), previous.get_mpz_t());
            }
            row[col] = 0;
        }
        previous = head[col];
    }
    det = swapped ? mpz_class(-previous) : previous;
    adjugate.assign(p, std::vector<mpz_class>(p));
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            adjugate[i][j] = swapped ? mpz_class(-a[i][p + j]) : a[i][p + j];
    return true;
}

ScaledPoints ScalePoints(const std::vector<FitPoint>& points, bool wordSums) {
    ScaledPoints scaled;
    // Two passes over the values as they are (no big integers kept in between): the common
    // exponents and the widest values first, then the integers.
    const long none = std::numeric_limits<long>::max();
    long ex = none, ey = none, xTop = std::numeric_limits<long>::min(), yTop = xTop;
    for (const FitPoint& point : points) {
        const BinaryParts x = PartsOf(point.x), y = PartsOf(point.y);
        if (x.significand != 0) {
            ex = std::min(ex, x.lowest);
            xTop = std::max(xTop, x.top);
        }
        if (y.significand != 0) {
            ey = std::min(ey, y.lowest);
            yTop = std::max(yTop, y.top);
        }
    }
    scaled.ex = ex == none ? 0 : ex;
    scaled.ey = ey == none ? 0 : ey;
    scaled.xBits = ex == none ? 0 : xTop - scaled.ex;
    scaled.yBits = ey == none ? 0 : yTop - scaled.ey;
    if ((ex != none && xTop - scaled.ex > kMaxScaledXBits) ||
        (ey != none && yTop - scaled.ey > kMaxScaledYBits)) {
        scaled.tooWide = true;
        return scaled;
    }

    scaled.x.resize(points.size());
    scaled.y.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        scaled.x[i] = FactorOf(points[i].x, scaled.ex);
        scaled.y[i] = FactorOf(points[i].y, scaled.ey);
    }
    if (!wordSums || !SumsInWords(scaled)) {
        scaled.powerSums.assign(kMaxPower + 1, 0);
        scaled.momentSums.assign(kMaxEvidenceOrder + 1, 0);
        mpz_class power, x, y;
        for (std::size_t i = 0; i < points.size(); ++i) {
            IntegerOf(scaled.x[i], x);
            IntegerOf(scaled.y[i], y);
            power = 1;
            const bool small = mpz_fits_slong_p(x.get_mpz_t()) != 0;
            const long smallX = small ? mpz_get_si(x.get_mpz_t()) : 0;
            for (int k = 0; k <= kMaxPower; ++k) {
                if (k > 0 && small)
                    mpz_mul_si(power.get_mpz_t(), power.get_mpz_t(), smallX);
                else if (k > 0)
                    mpz_mul(power.get_mpz_t(), power.get_mpz_t(), x.get_mpz_t());
                scaled.powerSums[k] += power;
                if (k <= kMaxEvidenceOrder)
                    mpz_addmul(scaled.momentSums[k].get_mpz_t(), power.get_mpz_t(), y.get_mpz_t());
            }
            scaled.sumY += y;
            mpz_addmul(scaled.sumY2.get_mpz_t(), y.get_mpz_t(), y.get_mpz_t());
        }
    }

    // Distinct x and the range; a table already in order (as most are) is counted in place.
    const auto byX = [](const FitPoint& a, const FitPoint& b) { return a.x < b.x; };
    if (std::is_sorted(points.begin(), points.end(), byX)) {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (i == 0 || points[i].x != points[i - 1].x) {
                ++scaled.distinct;
                scaled.xMax = points[i].x;  // the first of the last run, as std::unique keeps
            }
        if (!points.empty()) scaled.xMin = points.front().x;
        return scaled;
    }
    std::vector<long double> sorted;
    sorted.reserve(points.size());
    for (const FitPoint& point : points) sorted.push_back(point.x);
    std::sort(sorted.begin(), sorted.end());
    scaled.distinct = static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
    scaled.xMin = sorted.front();
    scaled.xMax = sorted[static_cast<std::size_t>(scaled.distinct) - 1];
    return scaled;
}

ExactSolution SolveExact(const ScaledPoints& points, int order, Residuals residuals) {
    ExactSolution solution;
    const int p = order + 1;
    solution.p = p;
    if (order < 0 || order > kMaxEvidenceOrder) RaiseRangeCheck();
    if (points.distinct < p) return solution;  // det stays 0

    std::vector<std::vector<mpz_class>> s(p, std::vector<mpz_class>(p));
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) s[j][k] = points.powerSums[j + k];
    if (!AdjugateExact(s, solution.det, solution.adjugate)) return solution;  // det stays 0
    solution.numerator.assign(p, 0);
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k)
            solution.numerator[j] += solution.adjugate[j][k] * points.momentSums[k];

    // sum R_i^2 = det (det sum Y^2 - numerator . b), as S numerator = det b: no pass over the
    // points needed.
    mpz_class dot;
    for (int k = 0; k < p; ++k)
        mpz_addmul(dot.get_mpz_t(), solution.numerator[k].get_mpz_t(),
                   points.momentSums[k].get_mpz_t());
    solution.rssNumerator = solution.det * (solution.det * points.sumY2 - dot);

    if (residuals == Residuals::None) return solution;
    const bool keepResiduals = residuals == Residuals::All;
    if (!keepResiduals &&
        (LargestResidualByFilter(points, solution) || LargestResidualInWords(points, solution)))
        return solution;
    const std::size_t n = points.y.size();
    if (keepResiduals) solution.residual.resize(n);
    mpz_class scratch, x, y;
    mpz_class& largest = solution.largestAbsResidual;
    largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mpz_class& r = keepResiduals ? solution.residual[i] : scratch;
        IntegerOf(points.x[i], x);
        IntegerOf(points.y[i], y);
        HornerInteger(solution.numerator, x, r);
        mpz_neg(r.get_mpz_t(), r.get_mpz_t());
        mpz_addmul(r.get_mpz_t(), solution.det.get_mpz_t(), y.get_mpz_t());
        if (i == 0 || mpz_cmpabs(r.get_mpz_t(), largest.get_mpz_t()) > 0) {
            mpz_abs(largest.get_mpz_t(), r.get_mpz_t());
            solution.largestResidual = i;
        }
    }
    return solution;
}

mpz_class CommonDivisor(const mpz_class& det, const std::vector<mpz_class>& values) {
    mpz_class divisor = det;
    for (const mpz_class& value : values)
        mpz_gcd(divisor.get_mpz_t(), divisor.get_mpz_t(), value.get_mpz_t());
    return abs(divisor);
}

mpz_class TotalSquaresTimesN(const ScaledPoints& points) {
    const mpz_class n = static_cast<unsigned long>(points.y.size());
    return n * points.sumY2 - points.sumY * points.sumY;
}

std::optional<long double> AdjustedRSquared(const ScaledPoints& points,
                                            const ExactSolution& solution, int nu) {
    const mpz_class tssN = TotalSquaresTimesN(points);
    const long n = static_cast<long>(points.y.size());
    if (nu <= 0 || tssN == 0) return std::nullopt;
    // RSS = rssNum / det^2, TSS = tssN / n (common 2^(2 ey) cancels).
    const mpz_class den = solution.det * solution.det * tssN * nu;
    const mpz_class num = den - solution.rssNumerator * n * (n - 1);
    return RoundRatio(num, den, 0);
}

long double MaxAbsDifference(const ScaledPoints& points, const ExactSolution& solution) {
    return RoundRatio(solution.largestAbsResidual, solution.det, points.ey);
}

long double NormalConditionNumber(const ScaledPoints& points, const ExactSolution& solution) {
    const int p = solution.p;
    if (solution.det == 0) return std::numeric_limits<long double>::infinity();
    const std::vector<mpf_class> row(p, mpf_class(0, kFloatBits));
    std::vector<std::vector<mpf_class>> normal(p, row), inverse(p, row);
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) {
            // X'X[j][k] = S[j][k] 2^((j+k) ex); (X'X)^-1 = adj / det 2^(-(j+k) ex).
            normal[j][k] = ScaledFloat(points.powerSums[j + k], (j + k) * points.ex);
            inverse[j][k] = ScaledFloat(solution.adjugate[j][k], -(j + k) * points.ex);
            inverse[j][k] /= mpf_class(solution.det, kFloatBits);
        }
    const mpf_class condition = LargestEigenvalue(normal) * LargestEigenvalue(inverse);
    long exponent = 0;
    const double significand = mpf_get_d_2exp(&exponent, condition.get_mpf_t());
    if (exponent > 16384) return std::numeric_limits<long double>::infinity();
    return std::ldexp(static_cast<long double>(significand), static_cast<int>(exponent));
}

}  // namespace vemtra
