// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/platform_error.h"
#include "support/platform_error_assert.h"

namespace vemtra {
namespace {

struct RowCase {
    std::int32_t number;
    long double x, y, calc, difference;
    bool offset;
    const char* expected;
};

// Field by field: sign rules, the cut (not rounded) decimals, scientific texts in the
// padded fields, the unpadded difference and the growing number field.
TEST(ReportTest, TableRows) {
    const RowCase cases[] = {
        {1, 1234, 20.5L, 20.4999876L, -0.0000124L, false,
         "  1:          1234    +20.500000    +20.499990     -0.000012"},
        {7, 7232, 12345678, 0.00001234L, -0.0000004L, true,
         "  7:         40000     +1.234568     +1.234E-5     0.000000"},
        {12, 123456789012.5L, -7.25L, -0.0L, -0.0L, false,
         " 12:  123456789012     -7.250000            +0     +0.000000"},
        {1000, 0.5L, 0.0001234L, -1.5L, 123456789012, false,
         "1000:         0.500     +0.000123     -1.500000     +1.2345678901E11"},
        {999, 1.23456L, 0, 0, -123456.789012345L, false,
         "999:         1.234            +0            +0     -123456.789010"},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(TableRow(c.number, c.x, c.y, c.calc, c.difference, c.offset), c.expected);
}

TEST(ReportTest, CoefficientLines) {
    const struct {
        int j;
        long double c;
        const char* expected;
    } cases[] = {
        {0, 1.5L, "   A[0] = +1.50000000E+0"},       {1, -0.00123L, "   A[1] = -1.23000000E-3"},
        {3, -3.2e-12L, "   A[3] = -3.20000000E-12"}, {4, 0, "   A[4] = +0.00000000E+0"},
        {5, -0.0L, "   A[5] = +0.00000000E+0"},
    };
    for (const auto& c : cases) EXPECT_EQ(CoefficientLine(c.j, c.c), c.expected);
}

// All six slots take part, whatever the order.
TEST(ReportTest, CalculatedValueRunsOverSlotsSixToOne) {
    TDataArray c{};
    for (int slot = 1; slot <= 6; ++slot) c[slot] = slot;
    EXPECT_EQ(CalculatedValue(c, 2), 1 + 2 * 2 + 3 * 4 + 4 * 8 + 5 * 16 + 6 * 32);
}

using Lines = std::vector<std::string>;

Lines Narrow(const std::vector<Text>& lines) {
    Lines out;
    for (const Text& line : lines) {
        std::string bytes;
        EXPECT_FALSE(AppendLatin1(bytes, line));
        out.push_back(bytes);
    }
    return out;
}

// Arrays on the heap, as the run holds them.
struct Points {
    std::unique_ptr<TDataArray> x = std::make_unique<TDataArray>();
    std::unique_ptr<TDataArray> y = std::make_unique<TDataArray>();
    std::unique_ptr<TDataArray> c = std::make_unique<TDataArray>();
    std::int32_t count = 0;

    Points(std::initializer_list<std::pair<long double, long double>> points,
           std::initializer_list<long double> coefficients) {
        for (const auto& [px, py] : points) {
            (*x)[count] = px;
            (*y)[count] = py;
            ++count;
        }
        int slot = 1;
        for (long double value : coefficients) (*c)[slot++] = value;
    }
    ReportData Data(int order) const { return {*x, *y, *c, count, order, false}; }
};

const std::string kHeader = "Line     Rawdata      Reference     Calculated     Difference";
const std::string kDashes(62, '-');

TEST(ReportTest, BodyWithResidualsAndStandardDeviation) {
    const Points points({{-1, 1}, {1, 1}, {1, 3}}, {1.5L, 0.5L});
    std::vector<Text> lines;
    AppendReportBody(points.Data(1), lines);
    const Lines expected{"",
                         "   Offset :  no offset (0)",
                         "",
                         "   A[0] = +1.50000000E+0",
                         "   A[1] = +5.00000000E-1",
                         "",
                         kHeader,
                         kDashes,
                         "  1:            -1            +1            +1     +0.000000",
                         "  2:             1            +1            +2     +1.000000",
                         "  3:             1            +3            +2     -1.000000",
                         "",
                         "   Standard deviation : 1.000000E+00",
                         ""};
    EXPECT_EQ(Narrow(lines), expected);
}

// No points: the residual sum 0 divided by -1 is a negative zero, written without a sign.
TEST(ReportTest, NoPoints) {
    const Points points({}, {});
    std::vector<Text> lines;
    AppendReportBody(points.Data(0), lines);
    const Lines expected{"",
                         "   Offset :  no offset (0)",
                         "",
                         "   A[0] = +0.00000000E+0",
                         "",
                         kHeader,
                         kDashes,
                         "",
                         "   Standard deviation : 0.000000E+00",
                         ""};
    EXPECT_EQ(Narrow(lines), expected);
}

struct FaultCase {
    const char* name;
    Points points;
    int order;
    const char* error;
    std::size_t rowsWritten;
    bool emptyLineAfterRows;
};

// A fault stops the body where it occurs; what came before stays.
TEST(ReportTest, FaultsStopTheBodyWhereTheyOccur) {
    const FaultCase cases[] = {
        // 0/0 for the standard deviation of one point: after the empty line below the table.
        {"OnePoint", Points({{10, 20}}, {20}), 0, kInvalidFloatingPointOperation, 1, true},
        // The calculated value of the second row overflows.
        {"CalculatedValue", Points({{0, 0}, {1e1000L, 0}}, {0, 1e4000L}), 1, kFloatingPointOverflow,
         1, false},
        // Each square fits, their sum does not.
        {"ResidualSum", Points({{0, 0}, {0, 0}}, {0.9e2466L}), 0, kFloatingPointOverflow, 1, false},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Text> lines;
        EXPECT_TRUE(vemtra::testing::ThrowsPlatformError(
            [&] { AppendReportBody(c.points.Data(c.order), lines); }, c.error));
        const std::size_t head = 7 + static_cast<std::size_t>(c.order);
        ASSERT_EQ(lines.size(), head + c.rowsWritten + (c.emptyLineAfterRows ? 1 : 0));
        EXPECT_EQ(Narrow(lines)[head - 1], kDashes);
        if (c.emptyLineAfterRows) {
            EXPECT_TRUE(lines.back().empty());
        }
        // Without its text the body checks the same figures and stops with the same error.
        std::vector<Text> none;
        ReportData quiet = c.points.Data(c.order);
        quiet.text = false;
        EXPECT_TRUE(
            vemtra::testing::ThrowsPlatformError([&] { AppendReportBody(quiet, none); }, c.error));
        EXPECT_TRUE(none.empty());
    }
}

}  // namespace
}  // namespace vemtra
