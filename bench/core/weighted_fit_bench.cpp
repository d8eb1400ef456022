// SPDX-License-Identifier: GPL-3.0-or-later
// Known uncertainties on the largest conformance input (c090, 6145 points) at 5th order: the
// exact weighted fit beside the unweighted evidence it is measured against, the weighted fit
// with its chi^2 order comparison and outlier rule, and the generalized distance regression
// with uncertain readings (its iteration count is reported as a counter).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/distance_regression.h"
#include "core/fit_evidence.h"
#include "core/outlier_rule.h"
#include "core/quiet_run.h"
#include "core/uncertainty_model.h"
#include "core/weighted_fit.h"
#include "core/weighted_orders.h"

namespace {

const vemtra::RunResult& LargestRun() {
    static const vemtra::RunResult run = [] {
        std::ifstream file(std::string(VEMTRA_FIXTURES) + "/conformance/cases/c090.CID");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        vemtra::RunResult result = vemtra::RunLines(lines, 5, false);
        if (result.order != 5 || result.points.size() != 6145) std::abort();
        return result;
    }();
    return run;
}

// u(y) = sqrt(0.001^2 + (1e-4 y)^2), u(x) = 0.5 (half a count).
const vemtra::PointUncertainties& Uncertainties() {
    static const vemtra::PointUncertainties u = [] {
        vemtra::UncertaintySpec asked;
        asked.ref = 0.001L;
        asked.refRelative = 1e-4L;
        asked.raw = 0.5L;
        const vemtra::ResolvedUncertainties resolved =
            vemtra::ResolveUncertainties(asked, LargestRun().points);
        if (!resolved.value) std::abort();
        return *resolved.value;
    }();
    return u;
}

void BM_UnweightedEvidenceC090(benchmark::State& state) {
    const vemtra::RunResult& run = LargestRun();
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::ComputeEvidence(run));
}
BENCHMARK(BM_UnweightedEvidenceC090)->Unit(benchmark::kMillisecond);

void BM_WeightedExactFitC090(benchmark::State& state) {
    const vemtra::RunResult& run = LargestRun();
    const vemtra::PointUncertainties& u = Uncertainties();
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::FitWeighted(run.points, u.weight, 5));
}
BENCHMARK(BM_WeightedExactFitC090)->Unit(benchmark::kMillisecond);

void BM_WeightedFitOrdersAndOutliersC090(benchmark::State& state) {
    const vemtra::RunResult& run = LargestRun();
    const vemtra::PointUncertainties& u = Uncertainties();
    for (auto _ : state) {
        const vemtra::WeightedFit fit = vemtra::FitWeighted(run.points, u.weight, 5);
        benchmark::DoNotOptimize(vemtra::CompareOrdersByChiSquared(run.points, u.weight));
        benchmark::DoNotOptimize(vemtra::CheckOutliers(fit));
    }
}
BENCHMARK(BM_WeightedFitOrdersAndOutliersC090)->Unit(benchmark::kMillisecond);

void BM_DistanceRegressionC090(benchmark::State& state) {
    const vemtra::RunResult& run = LargestRun();
    const vemtra::PointUncertainties& u = Uncertainties();
    vemtra::DistanceRegression fit;
    for (auto _ : state) {
        fit = vemtra::FitDistance(run.points, u, 5);
        benchmark::DoNotOptimize(fit);
    }
    if (!fit.failure.empty()) state.SkipWithError(fit.failure.c_str());
    state.counters["iterations"] = fit.iterations;
    state.counters["converged"] = fit.converged ? 1 : 0;
    state.counters["chi2_per_nu"] = static_cast<double>(fit.chiSquared / fit.nu);
}
BENCHMARK(BM_DistanceRegressionC090)->Unit(benchmark::kMillisecond);

}  // namespace
