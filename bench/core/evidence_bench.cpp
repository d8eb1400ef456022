// SPDX-License-Identifier: GPL-3.0-or-later
// The whole fit evidence (exact solves for orders 1 to 5, statistics of every point, order
// comparison) on the largest input at 5th order, and the run it follows for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/evidence_text.h"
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

// The text --evidence writes after the report, handed to a writer that only counts it.
void BM_EvidenceTextOfLargestRun(benchmark::State& state) {
    const vemtra::RunResult run = vemtra::RunLines(vemtra::bench::LargestInputLines(), 5, false);
    const vemtra::FitEvidence evidence = vemtra::ComputeEvidence(run);
    std::size_t bytes = 0;
    for (auto _ : state)
        vemtra::WriteEvidenceText(evidence, "\r\n",
                                  [&](std::string_view text) { bytes += text.size(); });
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_EvidenceTextOfLargestRun)->Unit(benchmark::kMillisecond);

void BM_EvaluateOneReading(benchmark::State& state) {
    const vemtra::RunResult run = vemtra::RunLines(vemtra::bench::LargestInputLines(), 5, false);
    const vemtra::FitEvidence evidence = vemtra::ComputeEvidence(run);
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::Evaluate(evidence, 12345.5L, false));
}
BENCHMARK(BM_EvaluateOneReading)->Unit(benchmark::kMicrosecond);

}  // namespace
