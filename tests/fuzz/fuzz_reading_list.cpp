// SPDX-License-Identifier: GPL-3.0-or-later
// A list of readings for --evaluate-file on any bytes, read from a stream as vemtra-calc reads
// it (lines cut at kReadingLineLimit). Properties: reading never throws; every line is a
// reading, skipped or refused with a reason; a reading is finite and its shortest text (and the
// CSV record with it) reads back as the same 80-bit value; a line of blanks or a comment is
// skipped. Through the whole evaluation: one header and then one record per line that is not
// skipped, in line order, no record holding a control character but its CR LF, and the stream
// either read to its end or stopped with an error (never a record after it). The budget columns
// (with known uncertainties) over the same bytes: the same lines, each record as wide as its
// header, the same refusals.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/reading_evaluation.h"
#include "cli/reading_list.h"
#include "core/csv_text.h"
#include "core/number_format.h"
#include "core/quiet_run.h"
#include "core/reading_curve.h"
#include "fuzz_check.h"

using vemtra::cli::ReadingLine;

namespace {

// RFC 4180 fields of one record (without its CR LF).
std::vector<std::string> Fields(std::string_view record) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (quoted && c == '"' && i + 1 < record.size() && record[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* list = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (list == nullptr) return 0;  // fmemopen refuses a zero size on some C libraries
    std::string line;
    bool truncated = false;
    bool endless = false;
    while (vemtra::cli::ReadLimitedLine(list, line, truncated, endless) && !endless) {
        const std::string context = "line " + vemtra::fuzz::Shown(line);
        FUZZ_CHECK(line.size() <= vemtra::cli::kReadingLineLimit, context + " too long");
        FUZZ_CHECK(line.find('\n') == std::string::npos, context + " holds a line end");
        const ReadingLine reading = vemtra::cli::ParseReadingLine(line, truncated);
        const auto first = line.find_first_not_of(" \t\r");
        if (!truncated && (first == std::string::npos || line[first] == ';'))
            FUZZ_CHECK(reading.kind == ReadingLine::Skip, context + " not skipped");
        if (reading.kind == ReadingLine::Refused)
            FUZZ_CHECK(!reading.refusal.empty(), context + " refused without a reason");
        if (reading.kind != ReadingLine::Reading) continue;
        FUZZ_CHECK(std::isfinite(reading.value), context + " not finite");
        const std::string text = vemtra::RoundTripText(reading.value);
        const long double back = strtold_l(text.c_str(), nullptr, vemtra::fuzz::CLocale());
        FUZZ_CHECK(vemtra::fuzz::SameBits(back, reading.value),
                   context + " read " + vemtra::fuzz::Bits(reading.value) + " written " + text);
        // A field may hold anything the line held: quoted, it stays one field.
        const std::string record = vemtra::CsvRecord({text, line});
        FUZZ_CHECK(record.ends_with("\r\n"), context + " record end");
        const auto fields = Fields(std::string_view(record).substr(0, record.size() - 2));
        FUZZ_CHECK(fields.size() == 2 && fields[0] == text && fields[1] == line,
                   context + " CSV record " + vemtra::fuzz::Shown(record));
    }
    std::fclose(list);

    // The whole evaluation over the same bytes, on the line y = 4x.
    static const vemtra::RunResult run = vemtra::RunLines({"0 1", "1 3", "2 7", "3 13"}, 1, false);
    static const vemtra::FitEvidence evidence = vemtra::ComputeEvidence(run);
    static const vemtra::ReadingCurve curve =
        vemtra::CurveForReadings(run.points, run.order, 0, nullptr, 0.25L);
    auto evaluate = [&](const vemtra::cli::ReadingColumns& columns,
                        std::vector<std::string>& records) {
        std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        std::FILE* err = std::fopen("/dev/null", "w");
        const vemtra::cli::ReadingsEvaluation result = vemtra::cli::EvaluateReadings(
            stream, columns, [&](std::string_view record) { records.emplace_back(record); }, err);
        std::fclose(stream);
        std::fclose(err);
        return result;
    };
    std::vector<std::string> records;
    const vemtra::cli::ReadingsEvaluation evaluation =
        evaluate(vemtra::cli::PredictionColumns(evidence, false, vemtra::Coverage{}), records);
    std::vector<std::string> budgets;
    const vemtra::cli::ReadingsEvaluation budgetEvaluation =
        evaluate(vemtra::cli::BudgetColumns(curve, 0.5L, false, vemtra::CoverageRule::K2), budgets);
    FUZZ_CHECK(budgets.size() == records.size() && budgetEvaluation.refused == evaluation.refused &&
                   budgetEvaluation.error == evaluation.error,
               "the budget columns differ in lines, refusals or error");
    for (std::size_t i = 0; i < budgets.size(); ++i) {
        const std::string& record = budgets[i];
        FUZZ_CHECK(Fields(std::string_view(record).substr(0, record.size() - 2)).size() == 14,
                   "budget record " + vemtra::fuzz::Shown(record) + " not 14 fields wide");
        FUZZ_CHECK(record.substr(0, record.find(',')) == records[i].substr(0, records[i].find(',')),
                   "budget record " + vemtra::fuzz::Shown(record) + " of another line");
    }
    FUZZ_CHECK(!records.empty() &&
                   records[0] == "line,reading,value,u_c,U,k,nu,coverage,range,refusal\r\n",
               "no header");
    long last = 0;
    std::size_t refused = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::string& record = records[i];
        const std::string context = "record " + vemtra::fuzz::Shown(record);
        for (std::size_t k = 0; k + 2 < record.size(); ++k)
            FUZZ_CHECK(static_cast<unsigned char>(record[k]) >= 0x20 && record[k] != 0x7f,
                       context + " holds a control character");
        const long number = std::strtol(record.c_str(), nullptr, 10);
        FUZZ_CHECK(number > last, context + " out of line order");
        last = number;
        refused += !Fields(std::string_view(record).substr(0, record.size() - 2)).back().empty();
    }
    FUZZ_CHECK(refused == evaluation.refused, "refusals miscounted");
    FUZZ_CHECK(records.size() <= size + 1, "more records than bytes");
    return 0;
}
