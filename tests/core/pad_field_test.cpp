// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pad_field.h"

#include <gtest/gtest.h>

#include <string>

namespace vemtra {
namespace {

struct PadCase {
    const char* text;
    int width;
    int decimals;
    std::string expected;
};

std::string Blanks(int n) {
    return std::string(n, ' ');
}

TEST(PadFieldTest, FillsOrCutsDecimalsThenAlignsOrCutsWidth) {
    const PadCase cases[] = {
        // The report's columns.
        {"40000", 12, 3, Blanks(7) + "40000"},
        {"0.5", 12, 3, Blanks(7) + "0.500"},
        {"1.23456", 12, 3, Blanks(7) + "1.234"},
        {"123456789012.5", 12, 3, "123456789012"},
        {"+20.5", 12, 6, Blanks(2) + "+20.500000"},
        {"+20", 12, 6, Blanks(9) + "+20"},
        {"-7.25", 12, 6, Blanks(3) + "-7.250000"},
        {"+0.0001234", 12, 6, Blanks(3) + "+0.000123"},
        // Cut, not rounded.
        {"+0.99999999", 12, 6, Blanks(3) + "+0.999999"},
        // An exponent part counts as decimals: kept when short enough, cut away otherwise.
        {"+1.234E-5", 12, 6, Blanks(3) + "+1.234E-5"},
        {"+1.234568E7", 12, 6, Blanks(3) + "+1.234568"},
        {"1.5E12", 12, 3, Blanks(7) + "1.5E1"},
        {"1.23E-12", 12, 3, Blanks(7) + "1.23E"},
        // Without a point only the width applies; longer texts are cut to the width.
        {"1234567890123", 12, 3, "123456789012"},
        {"12345678901.5", 12, 3, "12345678901."},
        {"1E15", 12, 6, Blanks(8) + "1E15"},
        // Only the first point counts.
        {"1.2.3", 12, 3, Blanks(7) + "1.2.3"},
        {"1.2.34", 12, 3, Blanks(7) + "1.2.3"},
        // Zero decimals keeps the point.
        {"12.5", 6, 0, Blanks(3) + "12."},
        {"", 3, 2, Blanks(3)},
        {"abc", 3, 2, "abc"},
        {"123.45", 0, 2, ""},
        {".5", 4, 1, Blanks(2) + ".5"},
        // The whole 8-bit range: 257 characters after the fill, cut to 255.
        {"1.5", 255, 255, "1.5" + std::string(252, '0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.width << ", " << c.decimals);
        EXPECT_EQ(PadField(c.text, static_cast<std::uint8_t>(c.width),
                           static_cast<std::uint8_t>(c.decimals)),
                  c.expected);
    }
}

}  // namespace
}  // namespace vemtra
