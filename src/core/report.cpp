// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report.h"

#include <charconv>
#include <cmath>

#include "core/fp_check.h"
#include "core/number_text.h"
#include "core/pad_field.h"

namespace vemtra {
namespace {

constexpr int kHornerTopSlot = 6;

void AppendInt(std::string& out, long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// A report line is ASCII: one character per byte.
void AppendLine(std::vector<Text>& lines, const std::string& ascii) {
    lines.emplace_back(ascii.begin(), ascii.end());
}

// "+" in front of a value that is zero or positive; a negative zero counts as zero.
void AppendSigned(std::string& out, long double value, const std::string& text) {
    if (value >= 0) out += '+';
    out += text;
}

// Into a reused buffer: the table can have 6145 rows.
void AppendRow(std::string& row, std::int32_t number, long double x, long double y,
               long double calc, long double difference, bool offset) {
    row.clear();
    // The number field grows past 3 characters beyond 999 points and shifts the row.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const auto width = end - digits;
    if (width < 3) row.append(3 - width, ' ');
    row.append(digits, end);
    row += ":  ";
    // With the offset the column shows the value as typed.
    row += PadField(offset ? GeneralText(x + kMeOffset, 15) : GeneralText(x, 16), 12, 3);
    row += "  ";
    std::string field;
    AppendSigned(field, y, GeneralText(y, 7));
    row += PadField(field, 12, 6);
    row += "  ";
    field.clear();
    AppendSigned(field, calc, GeneralText(calc, 7));
    row += PadField(field, 12, 6);
    row += "     ";
    AppendSigned(row, difference, FixedText(difference, 11, 6));
}

// FpClear is costly (it reloads the whole floating-point environment); the flags that
// FpCheck looks at are normally clear already, so test them first.
void ClearFaultFlags() {
    if (std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) != 0) FpClear();
}

}  // namespace

std::string TableRow(std::int32_t number, long double x, long double y, long double calc,
                     long double difference, bool offset) {
    std::string row;
    AppendRow(row, number, x, y, calc, difference, offset);
    return row;
}

std::string CoefficientLine(int j, long double coefficient) {
    std::string line = "   A[";
    AppendInt(line, j);
    line += coefficient >= 0 ? "] = +" : "] = ";
    line += ExponentText(coefficient, 9, 0);
    return line;
}

long double CalculatedValue(const TDataArray& coefficients, long double x) {
    long double calc = coefficients[kHornerTopSlot];
    for (int slot = kHornerTopSlot - 1; slot >= 1; --slot) calc = calc * x + coefficients[slot];
    return calc;
}

void AppendReportBody(const ReportData& data, std::vector<Text>& lines) {
    if (data.text) {
        lines.reserve(lines.size() + static_cast<std::size_t>(data.order) + data.count + 12);
        AppendLine(lines, "");
        AppendLine(lines,
                   data.offset ? "   Offset :  ME-offset (32768)" : "   Offset :  no offset (0)");
        AppendLine(lines, "");
        for (int j = 0; j <= data.order; ++j)
            AppendLine(lines, CoefficientLine(j, data.coefficients[j + 1]));
        AppendLine(lines, "");
        AppendLine(lines, "Line     Rawdata      Reference     Calculated     Difference");
        AppendLine(lines, std::string(62, '-'));
    }

    long double residualSum = 0;
    std::string row;
    row.reserve(80);
    for (std::int32_t k = 0; k < data.count; ++k) {
        const long double x = data.rawdata[k];
        const long double y = data.reference[k];
        // Each row is checked on its own, so a row that overflows is never appended.
        ClearFaultFlags();
        long double calc = CalculatedValue(data.coefficients, x);
        long double difference = calc - y;
        long double sum = residualSum + difference * difference;
        FpSettle(calc);
        FpSettle(difference);
        FpSettle(sum);
        FpCheck();
        residualSum = sum;
        if (!data.text) continue;
        AppendRow(row, k + 1, x, y, calc, difference, data.offset);
        AppendLine(lines, row);
    }
    if (data.text) AppendLine(lines, "");

    // n - 1 as an extended value: no points divide by -1 (giving a negative zero), one point
    // divides 0 by 0 and stops the body here.
    FpClear();
    long double deviation = std::sqrt(residualSum / static_cast<long double>(data.count - 1));
    FpSettle(deviation);
    FpCheck();
    if (!data.text) return;
    AppendLine(lines, "   Standard deviation : " + ExponentText(deviation, 7, 2));
    AppendLine(lines, "");
}

}  // namespace vemtra
