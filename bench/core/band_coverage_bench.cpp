// SPDX-License-Identifier: GPL-3.0-or-later
// How often the bands cover, by a small Monte Carlo (a benchmark run, not a test: its figures
// are statistics). Ten points of a parabola with normal noise (sigma 0.1), fitted at order 2:
//   confidence   |P(x0) - true(x0)| <= k u_curve               (the curve's band)
//   prediction   |P(x0) - y_new| <= k sqrt(u_curve^2 + s^2)     (a new single measurement)
// with k = 2 and Student's t at 95 % for nu = 7, at the middle and at the end of the range;
// and, with the noise's sigma given as known u(y), the weighted fit's confidence band with
// k = 1.96. The counters are the observed coverage fractions (each from `trials` draws).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/calibration_curve.h"
#include "core/reading_budget.h"
#include "core/weighted_fit.h"

namespace {

constexpr int kTrials = 2000;
constexpr long double kSigma = 0.1L;

long double Truth(long double x) {
    return 1 + 0.5L * x - 0.02L * x * x;
}

void BM_BandCoverageMonteCarlo(benchmark::State& state) {
    std::mt19937_64 random(20240611);
    std::normal_distribution<double> noise(0.0, static_cast<double>(kSigma));
    const long double x0s[] = {4.5L, 9};
    const std::vector<long double> weights(10, 1 / (kSigma * kSigma));
    long double hits[2][5] = {};
    int trials = 0;
    for (auto _ : state) {
        for (int trial = 0; trial < kTrials; ++trial, ++trials) {
            std::vector<vemtra::FitPoint> points;
            for (int i = 0; i < 10; ++i)
                points.push_back({static_cast<long double>(i), Truth(i) + noise(random), i});
            const vemtra::WeightedFit unweighted = vemtra::FitWeighted(points, {}, 2);
            const vemtra::WeightedFit weighted = vemtra::FitWeighted(points, weights, 2);
            const vemtra::CalibrationCurve curve = vemtra::CurveFromUnweighted(unweighted);
            const vemtra::CalibrationCurve known = vemtra::CurveFromWeighted(weighted, false);
            const long double t95 = vemtra::CoverageFactor95(unweighted.nu);
            for (int j = 0; j < 2; ++j) {
                const long double x0 = x0s[j];
                const vemtra::ReadingBudget b = *vemtra::ForwardBudget(curve, x0, 0).budget;
                const long double error = std::fabs(b.value - Truth(x0));
                const long double newError = std::fabs(b.value - Truth(x0) - noise(random));
                hits[j][0] += error <= 2 * b.curve;
                hits[j][1] += error <= t95 * b.curve;
                hits[j][2] += newError <= 2 * b.combined;
                hits[j][3] += newError <= t95 * b.combined;
                const vemtra::ReadingBudget k = *vemtra::ForwardBudget(known, x0, 0).budget;
                hits[j][4] += std::fabs(k.value - Truth(x0)) <=
                              vemtra::CoverageFactor95(std::nullopt) * k.curve;
            }
        }
    }
    const char* names[] = {"conf_k2", "conf_t95", "pred_k2", "pred_t95", "known_conf_1.96"};
    const char* where[] = {"mid_", "end_"};
    for (int j = 0; j < 2; ++j)
        for (int m = 0; m < 5; ++m)
            state.counters[std::string(where[j]) + names[m]] =
                static_cast<double>(hits[j][m] / trials);
    state.counters["trials"] = trials;
    state.counters["k2_nominal_nu7"] = static_cast<double>(vemtra::CoverageProbability(2, 7.0L));
}
BENCHMARK(BM_BandCoverageMonteCarlo)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
