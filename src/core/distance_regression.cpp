// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/distance_regression.h"

#include <algorithm>
#include <cmath>

#include "core/weighted_fit.h"

namespace vemtra {
namespace {

constexpr int kMaxFootpointSteps = 60;
constexpr int kMaxHalvings = 40;

struct Scaled {
    std::vector<long double> t, y, ut2, uy2;  // t_i, y_i, u(t_i)^2, u(y_i)^2
};

// P, P' and P'' at t by Horner's rule.
void Evaluate(const std::vector<long double>& c, long double t, long double& value,
              long double& slope, long double& curvature) {
    value = slope = curvature = 0;
    for (std::size_t k = c.size(); k-- > 0;) {
        curvature = curvature * t + 2 * slope;
        slope = slope * t + value;
        value = value * t + c[k];
    }
}

// chi^2, the signed distances and the Jacobian (by columns) at the coefficients c; the
// footpoints start from and are left in foot.
struct Linearization {
    long double objective = 0;
    std::vector<long double> d;
    std::vector<std::vector<long double>> columns;
};

Linearization Linearize(const Scaled& s, const std::vector<long double>& c,
                        std::vector<long double>& foot) {
    const std::size_t n = s.t.size(), p = c.size();
    Linearization lin;
    lin.d.resize(n);
    lin.columns.assign(p, std::vector<long double>(n));
    long double value = 0, slope = 0, curvature = 0;
    for (std::size_t i = 0; i < n; ++i) {
        long double& x = foot[i];
        const long double ratio = s.ut2[i] / s.uy2[i];
        if (s.ut2[i] > 0) {
            // Newton on the footpoint condition, multiplied through by u(t)^2:
            // g = (x - t) - e P' u(t)^2 / u(y)^2 = 0 with e = y - P(x).
            for (int step = 0; step < kMaxFootpointSteps; ++step) {
                Evaluate(c, x, value, slope, curvature);
                const long double e = s.y[i] - value;
                const long double g = (x - s.t[i]) - e * slope * ratio;
                long double h = 1 + (slope * slope - e * curvature) * ratio;
                if (!(h > 0)) h = 1 + slope * slope * ratio;  // Gauss-Newton: always positive
                const long double delta = g / h;
                x -= delta;
                if (!(std::fabs(delta) > 1e-19L * (1 + std::fabs(x)))) break;
            }
        } else {
            x = s.t[i];
        }
        Evaluate(c, x, value, slope, curvature);
        const long double e = s.y[i] - value, dt = s.t[i] - x;
        const long double d2 = (s.ut2[i] > 0 ? dt * dt / s.ut2[i] : 0) + e * e / s.uy2[i];
        lin.d[i] = std::copysign(std::sqrt(d2), e);
        lin.objective += d2;
        const long double weight = 1 / std::sqrt(s.uy2[i] + slope * slope * s.ut2[i]);
        long double power = -weight;
        for (std::size_t j = 0; j < p; ++j) {
            lin.columns[j][i] = power;
            power *= x;
        }
    }
    return lin;
}

// Householder QR of the n x p matrix (by columns): the step solving min |d + J delta| and
// (J'J)^-1; false when J is rank deficient.
bool GaussNewtonStep(std::vector<std::vector<long double>> a, std::vector<long double> b,
                     std::vector<long double>& step, Matrix& inverse) {
    const std::size_t p = a.size(), n = b.size();
    for (long double& v : b) v = -v;
    Matrix r(p, std::vector<long double>(p, 0.0L));
    for (std::size_t k = 0; k < p; ++k) {
        long double norm = 0;
        for (std::size_t i = k; i < n; ++i) norm += a[k][i] * a[k][i];
        norm = std::sqrt(norm);
        if (!(norm > 0)) return false;
        const long double alpha = a[k][k] > 0 ? -norm : norm;
        std::vector<long double> v(a[k].begin() + static_cast<std::ptrdiff_t>(k), a[k].end());
        v[0] -= alpha;
        long double v2 = 0;
        for (const long double x : v) v2 += x * x;
        auto reflect = [&](std::vector<long double>& column) {
            long double dot = 0;
            for (std::size_t i = k; i < n; ++i) dot += v[i - k] * column[i];
            const long double factor = 2 * dot / v2;
            for (std::size_t i = k; i < n; ++i) column[i] -= factor * v[i - k];
        };
        if (v2 > 0) {
            for (std::size_t j = k + 1; j < p; ++j) reflect(a[j]);
            reflect(b);
        }
        r[k][k] = alpha;
        for (std::size_t j = k + 1; j < p; ++j) r[k][j] = a[j][k];
    }
    step.assign(p, 0.0L);
    for (std::size_t k = p; k-- > 0;) {
        long double sum = b[k];
        for (std::size_t j = k + 1; j < p; ++j) sum -= r[k][j] * step[j];
        step[k] = sum / r[k][k];
    }
    // (J'J)^-1 = R^-1 R^-T.
    Matrix rInverse(p, std::vector<long double>(p, 0.0L));
    for (std::size_t j = 0; j < p; ++j) {
        rInverse[j][j] = 1 / r[j][j];
        for (std::size_t i = j; i-- > 0;) {
            long double sum = 0;
            for (std::size_t k = i + 1; k <= j; ++k) sum += r[i][k] * rInverse[k][j];
            rInverse[i][j] = -sum / r[i][i];
        }
    }
    inverse.assign(p, std::vector<long double>(p, 0.0L));
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            for (std::size_t k = std::max(i, j); k < p; ++k)
                inverse[i][j] += rInverse[i][k] * rInverse[j][k];
    return true;
}

std::vector<long double> Rounded(const std::vector<mpq_class>& values) {
    std::vector<long double> result;
    for (const mpq_class& value : values) result.push_back(RoundRational(value));
    return result;
}

}  // namespace

DistanceRegression FitDistance(const std::vector<FitPoint>& points,
                               const PointUncertainties& uncertainties, int order,
                               const DistanceOptions& options) {
    DistanceRegression fit;
    fit.order = order;
    fit.n = static_cast<int>(points.size());
    fit.p = order + 1;
    fit.nu = fit.n - fit.p;
    const WeightedFit start = FitWeighted(points, uncertainties.weight, order);
    if (!start.unavailable.empty() || start.singular) {
        fit.failure = start.singular ? "singular: fewer distinct raw values than coefficients"
                                     : start.unavailable;
        return fit;
    }
    const ScaledPoints& scaledPoints = start.exact->data->points;
    fit.basis = ChooseCentredBasis(scaledPoints.xMin, scaledPoints.xMax);
    const std::size_t n = points.size(), p = static_cast<std::size_t>(fit.p);
    std::vector<mpq_class> exactStart;
    for (int k = 0; k <= order; ++k) exactStart.push_back(ExactCoefficient(*start.exact, k));
    std::vector<long double> c = Rounded(Apply(RawToCentred(fit.basis, fit.p), exactStart));

    Scaled s;
    for (std::size_t i = 0; i < n; ++i) {
        s.t.push_back((points[i].x - fit.basis.centre) / fit.basis.scale);
        s.y.push_back(points[i].y);
        const long double ut = uncertainties.HasRaw() ? uncertainties.raw[i] / fit.basis.scale : 0;
        s.ut2.push_back(ut * ut);
        s.uy2.push_back(uncertainties.ref[i] * uncertainties.ref[i]);
    }
    std::vector<long double> foot = s.t;
    Linearization lin = Linearize(s, c, foot);
    std::vector<long double> step;
    Matrix inverse;
    for (fit.iterations = 0; fit.iterations < options.maxIterations;) {
        if (!GaussNewtonStep(lin.columns, lin.d, step, inverse)) {
            fit.failure = "singular: the Jacobian of the distances lost rank";
            return fit;
        }
        ++fit.iterations;
        // Halve a step that raises chi^2 (far from the solution the linearization may
        // overshoot).
        std::vector<long double> next(p), nextFoot;
        Linearization trial;
        long double fraction = 1;
        for (int halving = 0;; ++halving) {
            for (std::size_t j = 0; j < p; ++j) next[j] = c[j] + fraction * step[j];
            nextFoot = foot;
            trial = Linearize(s, next, nextFoot);
            if (trial.objective <= lin.objective || halving == kMaxHalvings) break;
            fraction /= 2;
        }
        long double largest = 0;
        for (std::size_t j = 0; j < p; ++j)
            if (inverse[j][j] > 0)
                largest = std::max(largest, std::fabs(next[j] - c[j]) / std::sqrt(inverse[j][j]));
        const long double change = std::fabs(lin.objective - trial.objective);
        c = next;
        foot = nextFoot;
        lin = std::move(trial);
        if (change <= options.objectiveTolerance * (1 + lin.objective) &&
            largest <= options.stepTolerance) {
            fit.converged = true;
            break;
        }
    }
    // The covariance at the final point.
    if (!GaussNewtonStep(lin.columns, lin.d, step, inverse)) {
        fit.failure = "singular: the Jacobian of the distances lost rank";
        return fit;
    }
    fit.centredCoefficients = c;
    fit.centredCovariance = inverse;
    const RationalMatrix toRaw = CentredToRaw(fit.basis, fit.p);
    fit.coefficients = Rounded(Apply(toRaw, ExactRationals(c)));
    fit.covariance = RoundedMatrix(Congruence(toRaw, ExactMatrix(inverse)));
    fit.chiSquared = lin.objective;
    if (fit.nu > 0) {
        fit.pValue = ChiSquaredPValue(fit.chiSquared, fit.nu);
        fit.consistent = *fit.pValue >= kConsistencyLevel;
    }
    for (const long double t : foot)
        fit.footpoints.push_back(fit.basis.centre + fit.basis.scale * t);
    return fit;
}

}  // namespace vemtra
