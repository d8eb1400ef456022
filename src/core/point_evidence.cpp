// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/point_evidence.h"

#include <algorithm>
#include <cmath>

#include "core/double_word.h"
#include "core/exact_rounding.h"
#include "core/fixed_integer.h"
#include "core/integer_quotient.h"
#include "core/outlier_rule.h"

namespace vemtra {
namespace {

long BitsOf(const mpz_class& value) {
    return value == 0 ? 0 : static_cast<long>(mpz_sizeinbase(value.get_mpz_t(), 2));
}

// The curve uncertainties and studentized residuals of the exact route, rounded from the
// leading bits of the exact integers where that decides the 80-bit value (core/exact_rounding.h),
// from exact products only where a rounding boundary lies too close.
struct Studentized {
    long double internal = 0;             // |e| / (s sqrt(1 - h))
    std::optional<long double> external;  // |t|, core/outlier_rule.h
};

class ExactRounding {
  public:
    ExactRounding(const ExactSolution& solution, int nu) : solution_(solution), nu_(nu) {
        if (nu <= 0 || solution.rssNumerator == 0) return;
        det3Nu_ = solution.det * solution.det * solution.det * nu;
        rss_ = LeadingBits(solution.rssNumerator, rssScale_);
        det3NuLeading_ = LeadingBits(det3Nu_, det3NuScale_);
        long detScale = 0;
        detOverRss_ = LeadingBits(solution.det, detScale) / rss_;
        detOverRssScale_ = detScale - rssScale_;
    }

    // u_c = sqrt(RSS / nu * H / det) * 2^(exponent / 2), H = det h > 0.
    long double CurveUncertainty(const mpz_class& h, long exponent) {
        long double result = 0;
        if (h != 0) {
            long scale = 0;
            const Quad leading = LeadingBits(h, scale);
            // Three truncations and two roundings: within a relative 2^-110.
            if (RoundSqrtApproximation(rss_ * leading / det3NuLeading_,
                                       rssScale_ + scale - det3NuScale_ + exponent, result))
                return result;
        }
        mpz_mul(term_.get_mpz_t(), solution_.rssNumerator.get_mpz_t(), h.get_mpz_t());
        return RoundSqrtRatio(term_, det3Nu_, exponent);
    }

    // From R (reference - curve, times det) and rest = det (1 - h) > 0, with
    // u = R^2 det / (rssNum rest) = e^2 / (RSS (1 - h)): internal^2 = nu u, external^2 =
    // (nu - 1) u / (1 - u).
    Studentized Residuals(const mpz_class& r, const mpz_class& rest) {
        Studentized z;
        if (r != 0 && Quick(r, rest, z)) return z;
        // a = R^2 det, b = rest rssNum: internal^2 = a nu / b.
        mpz_mul(a_.get_mpz_t(), r.get_mpz_t(), r.get_mpz_t());
        mpz_mul(a_.get_mpz_t(), a_.get_mpz_t(), solution_.det.get_mpz_t());
        mpz_mul(b_.get_mpz_t(), solution_.rssNumerator.get_mpz_t(), rest.get_mpz_t());
        mpz_mul_ui(term_.get_mpz_t(), a_.get_mpz_t(), static_cast<unsigned long>(nu_));
        z.internal = RoundSqrtRatio(term_, b_, 0);
        z.external = StudentizedMagnitude(a_, b_, nu_);
        return z;
    }

  private:
    bool Quick(const mpz_class& r, const mpz_class& rest, Studentized& z) const {
        long rScale = 0, restScale = 0;
        const Quad leadingR = LeadingBits(r, rScale);
        // u = this * 2^scale within a relative 2^-109 (five truncations, four roundings).
        const Quad u = leadingR * leadingR * detOverRss_ / LeadingBits(rest, restScale);
        const long scale = 2 * rScale + detOverRssScale_ - restScale;
        if (!RoundSqrtApproximation(u * nu_, scale, z.internal)) return false;
        if (nu_ < 2) return true;
        if (scale < -16300 || scale > 4) return false;
        // 1 - u at least 1/64 keeps its relative error within 2^-103.
        const Quad whole = u * static_cast<Quad>(std::ldexp(1.0L, static_cast<int>(scale)));
        const Quad rest1 = 1 - whole;
        if (!(rest1 >= static_cast<Quad>(0.015625L))) return false;
        long double external = 0;
        if (!RoundSqrtApproximation(u * (nu_ - 1) / rest1, scale, external)) return false;
        z.external = external;
        return true;
    }

    const ExactSolution& solution_;
    int nu_;
    mpz_class det3Nu_, term_, a_, b_;
    Quad rss_ = 1, det3NuLeading_ = 1, detOverRss_ = 1;
    long rssScale_ = 0, det3NuScale_ = 0, detOverRssScale_ = 0;
};

// What every point of a fit shares.
struct Context {
    explicit Context(const PointFit& f)
        : fit(f),
          solution(*f.solution),
          ey(f.scaled->ey),
          scatter(f.nu > 0 && f.solution->rssNumerator != 0),
          g(static_cast<std::size_t>(2 * f.solution->p - 1)),
          rounding(*f.solution, f.nu) {
        // h_i = sum_m G[m] X_i^m / det with G[m] = sum_{j+k=m} adj[j][k].
        const int p = solution.p;
        for (int j = 0; j < p; ++j)
            for (int k = 0; k < p; ++k)
                g[static_cast<std::size_t>(j + k)] += solution.adjugate[j][k];
    }

    const PointFit& fit;
    const ExactSolution& solution;
    long ey;
    bool scatter;  // nu > 0 and RSS > 0: the uncertainties can be given
    std::vector<mpz_class> g;
    ExactRounding rounding;
    mpz_class rest;  // scratch
};

// Room for the records in one block (core/fresh_pages.h); each is made as its point is
// reached, so the block is written once, not cleared first.
PointRecords Records(std::size_t count) {
    PointRecords records;
    records.reserve(count);
    return records;
}

// One point from its exact integers: v = sum numerator[k] X^k, r = det Y - v (det times
// reference - calculated) and, with scatter, h = sum G[m] X^m (det times the leverage).
void ExactPoint(Context& c, const mpz_class& v, const mpz_class& r, const mpz_class& h,
                PointEvidence& point) {
    const ExactSolution& solution = c.solution;
    // Both rounded from the exact value, so neither inherits the other's rounding. r is
    // det (reference - calculated): the difference, calculated - reference, is -r / det.
    point.difference = -RoundRatio(r, solution.det, c.ey);
    point.calculated = RoundRatio(v, solution.det, c.ey);
    if (!c.scatter) return;
    point.curveUncertainty = c.rounding.CurveUncertainty(h, 2 * c.ey);
    mpz_sub(c.rest.get_mpz_t(), solution.det.get_mpz_t(), h.get_mpz_t());
    if (c.rest == 0) return;
    const Studentized z = c.rounding.Residuals(r, c.rest);
    point.standardized = sgn(r) > 0 ? -z.internal : z.internal;
    if (z.external) {
        point.studentized = sgn(r) > 0 ? -*z.external : *z.external;
        point.suspectedOutlier = Beyond(*z.external, c.fit.outlierCritical);
    }
}

PointsEvidence ExactRoute(Context& c) {
    const std::vector<FitPoint>& points = *c.fit.points;
    const ScaledPoints& scaled = *c.fit.scaled;
    PointsEvidence result;
    result.records = Records(points.size());
    mpz_class v, r, h, x, y;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // R_i again, as SolveExact finds it: cheaper than keeping thousands of them.
        IntegerOf(scaled.x[i], x);
        IntegerOf(scaled.y[i], y);
        HornerInteger(c.solution.numerator, x, v);
        mpz_mul(r.get_mpz_t(), c.solution.det.get_mpz_t(), y.get_mpz_t());
        mpz_sub(r.get_mpz_t(), r.get_mpz_t(), v.get_mpz_t());
        if (i == 0 || mpz_cmpabs(r.get_mpz_t(), result.largestAbsResidual.get_mpz_t()) > 0) {
            mpz_abs(result.largestAbsResidual.get_mpz_t(), r.get_mpz_t());
            result.largestResidual = i;
        }
        if (c.scatter) HornerInteger(c.g, x, h);
        PointEvidence& point = result.records.emplace_back();
        point.line = points[i].line;
        point.x = points[i].x;
        point.y = points[i].y;
        ExactPoint(c, v, r, h, point);
    }
    return result;
}

// An integer's approximation: value ~ approximation * 2^scale.
DoubleWord Approximate(const FixedInteger& value, long& scale) {
    Uint128 leading = 0;
    scale = value.LeadingBits(leading) - 1;
    return FromLeading(leading);
}

DoubleWord Approximate(const mpz_class& value, long& scale) {
    const long bits = BitsOf(value);
    mpz_class top;
    mpz_abs(top.get_mpz_t(), value.get_mpz_t());
    if (bits > 128)
        mpz_fdiv_q_2exp(top.get_mpz_t(), top.get_mpz_t(), static_cast<mp_bitcnt_t>(bits - 128));
    else
        mpz_mul_2exp(top.get_mpz_t(), top.get_mpz_t(), static_cast<mp_bitcnt_t>(128 - bits));
    scale = bits - 1;
    return FromLeading((static_cast<Uint128>(mpz_getlimbn(top.get_mpz_t(), 1)) << 64) |
                       mpz_getlimbn(top.get_mpz_t(), 0));
}

// The quick route: the same integers in fixed words, the roundings from double words.
class QuickRoute {
  public:
    explicit QuickRoute(Context& c) : c_(c) {}

    // False when the integers need more than the fixed words can hold.
    bool Prepare() {
        const ExactSolution& solution = c_.solution;
        if (sgn(solution.det) <= 0 || sgn(solution.rssNumerator) < 0) return false;
        // The numerators and det share a large factor f, the G[m] and det another, fH (often
        // more than half their bits): v = f v', r = f r', h = fH h', rest = fH rest', and the
        // shorter integers v', r', h', rest' are what the loop computes.
        f_ = CommonDivisor(solution.det, solution.numerator);
        fH_ = CommonDivisor(solution.det, c_.g);
        const mpz_class detV = solution.det / f_, detH = solution.det / fH_;
        // Widths from two identities of exact least squares, so that the arithmetic modulo the
        // width gives the exact values: sum R_i^2 = rssNum, so |r'| <= sqrt(rssNum) / f and
        // |v'| = |det' Y - r'| <= |det' Y| + |r'|; and the leverage h lies in [0, 1] (the hat
        // matrix is an orthogonal projection), so 0 <= h' <= det / fH and so is rest'.
        const long rBits = (BitsOf(solution.rssNumerator) + 1) / 2 - (BitsOf(f_) - 1);
        wordsV_ = WordsFor(std::max(BitsOf(detV) + c_.fit.scaled->yBits, rBits) + 1);
        const int wordsH = WordsFor(BitsOf(detH) + 1);
        if (wordsV_ == 0 || wordsH == 0) return false;
        detV_ = FixedInteger(wordsV_);
        detV_.Assign(detV);
        detH_ = FixedInteger(wordsH);
        detH_.Assign(detH);
        for (const mpz_class& n : solution.numerator)
            numerator_.emplace_back(wordsV_).Assign(n / f_);
        for (const mpz_class& m : c_.g) g_.emplace_back(wordsH).Assign(m / fH_);

        // The constants of the roundings: det's reciprocal in 128 bits, the rest as double
        // words and powers of two.
        reciprocalDet_ = ReciprocalOf(detV);  // v' / det' = v / det
        if (!c_.scatter) return true;
        // u_c^2 = rssNum H / (nu det^3) = (rssNum fH / (nu det^3)) h'.
        long numeratorScale = 0, detScale = 0;
        const DoubleWord numerator = Approximate(solution.rssNumerator * fH_, numeratorScale);
        const DoubleWord det = Approximate(solution.det, detScale);
        const DoubleWord det3 = Multiply(Multiply(det, det), det);
        curve_ = Divide(numerator, Times(det3, static_cast<double>(c_.fit.nu)));
        curveScale_ = numeratorScale - 3 * detScale;
        // u = R^2 det / (rssNum rest) = r'^2 (f^2 det / (rssNum fH)) / rest'.
        long aScale = 0, bScale = 0;
        const DoubleWord a = Approximate(f_ * f_ * solution.det, aScale);
        const DoubleWord b = Approximate(solution.rssNumerator * fH_, bScale);
        detOverRss_ = Divide(a, b);
        detOverRssScale_ = aScale - bScale;
        return true;
    }

    PointsEvidence Run() {
        const std::vector<FitPoint>& points = *c_.fit.points;
        const ScaledPoints& scaled = *c_.fit.scaled;
        PointsEvidence result;
        result.records = Records(points.size());
        FixedInteger v(wordsV_), r(wordsV_), h(detH_.Words()), largest(wordsV_);
        mpz_class vExact, rExact, hExact;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const FitPoint& point = points[i];
            const BinaryFactor& x = scaled.x[i];
            v.Horner(numerator_, x);
            r = detV_;
            r.Multiply(scaled.y[i]);
            r.Subtract(v);
            if (i == 0 || r.ExceedsMagnitude(largest)) {  // r = R / f
                largest = r;
                if (largest.IsNegative()) largest.Negate();
                result.largestResidual = i;
            }
            if (c_.scatter) h.Horner(g_, x);
            PointEvidence& evidence = result.records.emplace_back();
            evidence.line = point.line;
            evidence.x = point.x;
            evidence.y = point.y;
            if (Quick(v, r, h, evidence)) continue;
            // Too close to call: the exact route from the same integers, from scratch.
            evidence = PointEvidence{};
            evidence.line = point.line;
            evidence.x = point.x;
            evidence.y = point.y;
            v.ToMpz(vExact);
            vExact *= f_;
            r.ToMpz(rExact);
            rExact *= f_;
            h.ToMpz(hExact);
            hExact *= fH_;
            ExactPoint(c_, vExact, rExact, hExact, evidence);
        }
        largest.ToMpz(result.largestAbsResidual);  // a magnitude already
        result.largestAbsResidual *= f_;
        return result;
    }

  private:
    // value / det * 2^exponent with value's sign, or the other one when negate (det > 0),
    // written straight into the record; value's leading bits and bit length are kept for the
    // caller.
    bool Quotient(const FixedInteger& value, long exponent, bool negate, long double& result,
                  Uint128& leading, long& bits) const {
        if (value.IsZero()) {
            result = negate ? -0.0L : 0.0L;
            return true;
        }
        bits = value.LeadingBits(leading);
        return RoundQuotientToExtended(leading, bits, reciprocalDet_, exponent, result,
                                       value.IsNegative() != negate);
    }

    // The same numbers as ExactPoint, or false (and a record to make again).
    bool Quick(const FixedInteger& v, const FixedInteger& r, const FixedInteger& h,
               PointEvidence& point) const {
        // difference = calculated - reference = -r / det.
        Uint128 vLeading = 0, rLeading = 0;
        long vBits = 0, rBits = 0;
        if (!Quotient(v, c_.ey, false, point.calculated, vLeading, vBits) ||
            !Quotient(r, c_.ey, true, point.difference, rLeading, rBits))
            return false;
        if (!c_.scatter) return true;
        if (h.IsNegative()) return false;
        // 0 for h == 0, as the exact route gives.
        long double& curve = point.curveUncertainty.emplace();
        if (!h.IsZero()) {
            long hScale = 0;
            const DoubleWord a = Approximate(h, hScale);
            if (!RoundSqrtToExtended(Multiply(curve_, a), curveScale_ + hScale + 2 * c_.ey, curve))
                return false;
        }
        FixedInteger rest = detH_;
        rest.Subtract(h);
        if (rest.IsZero()) return true;
        if (rest.IsNegative() || r.IsZero()) return false;
        // u = R^2 det / (rssNum rest) = e^2 / (RSS (1 - h)): internal^2 = nu u, external^2 =
        // (nu - 1) u / (1 - u).
        // r's leading bits from the difference above (r is not 0): r ~ leadingR * 2^rScale.
        const DoubleWord leadingR = FromLeading(rLeading);
        const long rScale = rBits - 1;
        long restScale = 0;
        const DoubleWord u = Divide(Multiply(Multiply(leadingR, leadingR), detOverRss_),
                                    Approximate(rest, restScale));
        const long scale = 2 * rScale + detOverRssScale_ - restScale;
        const bool negative = !r.IsNegative();  // the sign of the difference
        if (!RoundSqrtToExtended(Times(u, c_.fit.nu), scale, point.standardized.emplace(),
                                 negative))
            return false;
        if (c_.fit.nu < 2) return true;
        if (scale > 4) return false;
        // Below 2^-900, u * 2^scale changes 1 - u by less than the approximation's error.
        const DoubleWord rest1 =
            scale < -900 ? DoubleWord{1.0, 0.0} : OneMinus(Scaled(u, static_cast<int>(scale)));
        // 1 - u at least 1/64 keeps its relative error within 2^-94.
        if (!(rest1.hi >= 0.015625)) return false;
        long double& studentized = point.studentized.emplace();
        if (!RoundSqrtToExtended(Divide(Times(u, c_.fit.nu - 1), rest1), scale, studentized,
                                 negative))
            return false;
        point.suspectedOutlier = Beyond(std::fabs(studentized), c_.fit.outlierCritical);
        return true;
    }

    Context& c_;
    mpz_class f_, fH_;
    int wordsV_ = 0;            // for v', det' Y and r'
    FixedInteger detV_, detH_;  // det / f and det / fH
    std::vector<FixedInteger> numerator_, g_;
    IntegerReciprocal reciprocalDet_;
    DoubleWord curve_, detOverRss_;
    long curveScale_ = 0, detOverRssScale_ = 0;
};

}  // namespace

PointsEvidence EvidenceOfPoints(const PointFit& fit, PointRoute route) {
    Context c(fit);
    if (route == PointRoute::Quick) {
        QuickRoute quick(c);
        if (quick.Prepare()) return quick.Run();
    }
    return ExactRoute(c);
}

}  // namespace vemtra
