// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers of a JSON document's point rows: the JSON library's own writer against ours (the
// same text, byte for byte).
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "core/json_number.h"

namespace {

// What a row of "points" holds: an integral raw reading (twice, as raw and x), a reference with
// four decimals, the calculated value and its difference with all digits, two residuals and a
// small uncertainty.
std::vector<double> MakeRowNumbers(int rows) {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> raw(3, 61443);
    std::uniform_int_distribution<int> tenThousandths(-400000, 1500000);
    std::normal_distribution<double> error(0.0, 2e-4);
    std::uniform_real_distribution<double> uncertainty(6e-7, 9e-7);
    std::vector<double> values;
    for (int i = 0; i < rows; ++i) {
        const double reference = tenThousandths(rng) / 1e4;
        const double difference = error(rng) / 3.0;
        values.push_back(raw(rng));
        values.push_back(reference);
        values.push_back(reference + difference);
        values.push_back(difference);
        values.push_back(difference / 2e-4);
        values.push_back(difference / 1.9e-4);
        values.push_back(uncertainty(rng));
    }
    return values;
}

const std::vector<double>& RowNumbers() {
    static const std::vector<double> values = MakeRowNumbers(6145);
    return values;
}

void BM_JsonNumberLibrary(benchmark::State& state) {
    char text[64];
    for (auto _ : state)
        for (const double v : RowNumbers()) {
            benchmark::DoNotOptimize(nlohmann::detail::to_chars(text, text + sizeof text, v));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * RowNumbers().size());
}
BENCHMARK(BM_JsonNumberLibrary);

void BM_JsonNumber(benchmark::State& state) {
    char text[vemtra::kJsonNumberRoom];
    for (auto _ : state)
        for (const double v : RowNumbers()) {
            benchmark::DoNotOptimize(vemtra::JsonNumberChars(text, v));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * RowNumbers().size());
}
BENCHMARK(BM_JsonNumber);

}  // namespace
