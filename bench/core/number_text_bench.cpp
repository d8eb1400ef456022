// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts on the values a report is made of: the fast exact digits against the library's
// exact conversion, the three forms with the column formatter, and the evidence table's
// std::to_chars texts against the library writing them.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/decimal_digits.h"
#include "core/number_format.h"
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

// One row of the evidence's point table: four numbers to 10 significant digits, a
// standardized difference to 3 decimals and an uncertainty to 6 in exponent form.
template <typename Append>
void EvidenceRows(benchmark::State& state, Append append) {
    const std::vector<Row> rows = MakeRows(6144);
    std::string text;
    for (auto _ : state) {
        text.clear();
        for (const Row& r : rows) {
            append(text, r.raw, std::chars_format::general, 10);
            append(text, r.reference, std::chars_format::general, 10);
            append(text, r.calculated, std::chars_format::general, 10);
            append(text, r.difference, std::chars_format::general, 10);
            append(text, r.difference * 5000.0L, std::chars_format::fixed, 3);
            append(text, r.difference / 7.0L, std::chars_format::scientific, 6);
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * rows.size() * 6);
}

void BM_EvidenceRowTexts(benchmark::State& state) {
    EvidenceRows(state, [](std::string& text, long double v, std::chars_format format, int n) {
        if (format == std::chars_format::general)
            vemtra::AppendSignificantText(text, v, n);
        else if (format == std::chars_format::fixed)
            vemtra::AppendDecimalsText(text, v, n);
        else
            vemtra::AppendScientificText(text, v, n);
    });
}
BENCHMARK(BM_EvidenceRowTexts)->Unit(benchmark::kMillisecond);

void BM_EvidenceRowTextsByLibrary(benchmark::State& state) {
    EvidenceRows(state, [](std::string& text, long double v, std::chars_format format, int n) {
        char buffer[64];
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v, format, n).ptr);
    });
}
BENCHMARK(BM_EvidenceRowTextsByLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
