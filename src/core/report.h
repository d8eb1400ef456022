// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report body that a run without input errors appends below its opening and comment
// lines: offset line, coefficients, the table of points and the standard deviation.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_array.h"
#include "core/text.h"

namespace vemtra {

// Subtracted from every rawdata value when the offset box is checked.
inline constexpr long double kMeOffset = 32768.0L;

// What the report reads of a finished fit.
struct ReportData {
    const TDataArray& rawdata;  // with 32768 already subtracted when offset is set
    const TDataArray& reference;
    const TDataArray& coefficients;  // slot k+1: coefficient of x^k; slots above order+1 zero
    std::int32_t count;
    int order;
    bool offset;
    // false: the same arithmetic and the same checks, but no lines (nobody reads the pane).
    bool text = true;
};

// "   A[j] = +1.50000000E+0": the sign of the coefficient always in column 11.
std::string CoefficientLine(int j, long double coefficient);

// Table row for point number (counted from 1): x as the rawdata array holds it (the column
// shows x + 32768 when offset is set), y the reference, calc and difference as computed.
std::string TableRow(std::int32_t number, long double x, long double y, long double calc,
                     long double difference, bool offset);

// The calculated value at x: Horner over coefficient slots 6 down to 1.
long double CalculatedValue(const TDataArray& coefficients, long double x);

// Appends the body lines to lines. A floating-point fault throws PlatformError where it
// occurs: a row that overflows is not appended, and with one point the standard deviation
// (0/0) stops the body after its table; the lines appended before the fault stay in lines.
void AppendReportBody(const ReportData& data, std::vector<Text>& lines);

}  // namespace vemtra
