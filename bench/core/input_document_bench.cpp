// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <string>

#include "core/input_document.h"

namespace {

// A full editor of typical data lines, and one of nothing but line ends (the most lines).
std::string TypicalText() {
    std::string text;
    while (text.size() + 24 <= vemtra::kEditorCapacity) text += "  1234.5678   98.76543\r\n";
    return text;
}

void BM_SplitTypicalFullEditor(benchmark::State& state) {
    const std::string text = TypicalText();
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::SplitDocumentText(text));
}
BENCHMARK(BM_SplitTypicalFullEditor)->Unit(benchmark::kMillisecond);

void BM_SplitOnlyLineEnds(benchmark::State& state) {
    const std::string text(vemtra::kEditorCapacity, '\n');
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::SplitDocumentText(text));
}
BENCHMARK(BM_SplitOnlyLineEnds)->Unit(benchmark::kMillisecond);

void BM_SaveTypicalFullEditor(benchmark::State& state) {
    const vemtra::DocumentText document = vemtra::SplitDocumentText(TypicalText());
    for (auto _ : state) benchmark::DoNotOptimize(vemtra::DocumentFileBytes(document));
}
BENCHMARK(BM_SaveTypicalFullEditor)->Unit(benchmark::kMillisecond);

}  // namespace
