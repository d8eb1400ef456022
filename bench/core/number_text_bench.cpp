// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts on the values a report is made of: the fast exact digits against the library's
// exact conversion, and the three forms with the column formatter.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

#include "core/decimal_digits.h"
#include "core/number_text.h"
#include "core/pad_field.h"

namespace {

using vemtra::ExponentText;
using vemtra::FixedText;
using vemtra::GeneralText;
using vemtra::PadField;

struct Row {
    long double raw, reference, calculated, difference;
};

// A calibration table: integral raw readings, references with a few decimals, calculated
// values with full digits and small differences of either sign.
std::vector<Row> MakeRows(int count) {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> raw(1000, 65535);
    std::uniform_int_distribution<int> hundredths(-5000, 150000);
    std::normal_distribution<double> error(0.0, 2e-4);
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        const long double reference = hundredths(rng) / 100.0L;
        const long double difference = static_cast<long double>(error(rng)) / 3.0L;
        rows.push_back(
            {static_cast<long double>(raw(rng)), reference, reference + difference, difference});
    }
    return rows;
}

std::vector<long double> MakeMix() {
    std::vector<long double> values;
    for (const Row& r : MakeRows(1024)) {
        values.push_back(r.raw);
        values.push_back(r.reference);
        values.push_back(r.calculated);
        values.push_back(r.difference);
    }
    return values;
}

const std::vector<long double>& Mix() {
    static const std::vector<long double> mix = MakeMix();
    return mix;
}

void BM_SignificantDigits(benchmark::State& state) {
    for (auto _ : state)
        for (long double v : Mix()) benchmark::DoNotOptimize(vemtra::SignificantDigits(v));
    state.SetItemsProcessed(state.iterations() * Mix().size());
}
BENCHMARK(BM_SignificantDigits);

void BM_ToCharsDigits(benchmark::State& state) {
    char text[64];
    for (auto _ : state)
        for (long double v : Mix()) {
            auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 17);
            benchmark::DoNotOptimize(r.ptr);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * Mix().size());
}
BENCHMARK(BM_ToCharsDigits);

void BM_GeneralText(benchmark::State& state) {
    for (auto _ : state)
        for (long double v : Mix()) benchmark::DoNotOptimize(GeneralText(v, 7));
    state.SetItemsProcessed(state.iterations() * Mix().size());
}
BENCHMARK(BM_GeneralText);

void BM_ExponentText(benchmark::State& state) {
    for (auto _ : state)
        for (long double v : Mix()) benchmark::DoNotOptimize(ExponentText(v, 9, 0));
    state.SetItemsProcessed(state.iterations() * Mix().size());
}
BENCHMARK(BM_ExponentText);

void BM_FixedText(benchmark::State& state) {
    for (auto _ : state)
        for (long double v : Mix()) benchmark::DoNotOptimize(FixedText(v, 11, 6));
    state.SetItemsProcessed(state.iterations() * Mix().size());
}
BENCHMARK(BM_FixedText);

// The four texts of every row of the largest table (6144 points, about 24.6k conversions).
void BM_TableTexts(benchmark::State& state) {
    const std::vector<Row> rows = MakeRows(6144);
    for (auto _ : state)
        for (const Row& r : rows) {
            benchmark::DoNotOptimize(PadField(GeneralText(r.raw, 16), 12, 3));
            // Appended, not "+" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
            benchmark::DoNotOptimize(
                PadField(std::string("+").append(GeneralText(r.reference, 7)), 12, 6));
            benchmark::DoNotOptimize(
                PadField(std::string("+").append(GeneralText(r.calculated, 7)), 12, 6));
            benchmark::DoNotOptimize(FixedText(r.difference, 11, 6));
        }
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_TableTexts)->Unit(benchmark::kMillisecond);

}  // namespace
