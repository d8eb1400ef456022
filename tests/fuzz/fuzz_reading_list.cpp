// SPDX-License-Identifier: GPL-3.0-or-later
// A list of readings for --evaluate-file on any bytes, read as vemtra-calc reads it (lines cut
// at kReadingLineLimit). Properties: reading never throws; every line is a reading, skipped or
// refused with a reason; a reading is finite and its shortest text (and the CSV record with
// it) reads back as the same 80-bit value; a line of blanks or a comment is skipped.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/reading_list.h"
#include "core/csv_text.h"
#include "core/number_format.h"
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
    while (vemtra::cli::ReadLimitedLine(list, line, truncated)) {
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
    return 0;
}
