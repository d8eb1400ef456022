// The whole fit evidence (exact solves for orders 1 to 5, statistics of every point, order
// comparison) on the largest input at 5th order, and the run it follows for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/fit_evidence.h"
#include "core/quiet_run.h"
#include "largest_input.h"

namespace {

void BM_EvidenceOfLargestRunAtFifthOrder(benchmark::State& state) {
    const vemtra::RunResult run = vemtra::RunLines(vemtra::bench::LargestInputLines(), 5, false);
    if (run.order != 5 || run.points.size() != vemtra::kDataArraySize) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::ComputeEvidence(run));
}
BENCHMARK(BM_EvidenceOfLargestRunAtFifthOrder)->Unit(benchmark::kMillisecond);

void BM_EvaluateOneReading(benchmark::State& state) {
    const vemtra::RunResult run = vemtra::RunLines(vemtra::bench::LargestInputLines(), 5, false);
    const vemtra::FitEvidence evidence = vemtra::ComputeEvidence(run);
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::Evaluate(evidence, 12345.5L, false));
}
BENCHMARK(BM_EvaluateOneReading)->Unit(benchmark::kMicrosecond);

}  // namespace
