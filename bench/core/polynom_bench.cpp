// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <memory>

#include "core/polynom.h"

namespace {

// The largest fit a calculation run makes: every slot filled, order 5.
void BM_PolyFitFullArraysOrder5(benchmark::State& state) {
    auto x = std::make_unique<vemtra::TDataArray>();
    auto y = std::make_unique<vemtra::TDataArray>();
    auto coefficients = std::make_unique<vemtra::TDataArray>();
    for (int i = 0; i < vemtra::kDataArraySize; ++i) {
        (*x)[i] = 30000.0L + i * 1.25L;
        (*y)[i] = 0.001L * (*x)[i] + 2e-9L * (*x)[i] * (*x)[i];
    }
    for (auto _ : state) {
        vemtra::PolyFit(*x, *y, vemtra::kDataArraySize, 5, *coefficients);
        benchmark::DoNotOptimize((*coefficients)[1]);
    }
}
BENCHMARK(BM_PolyFitFullArraysOrder5)->Unit(benchmark::kMicrosecond);

}  // namespace
