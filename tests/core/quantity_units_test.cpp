// SPDX-License-Identifier: GPL-3.0-or-later
// Units and quantity names from comment lines and from the command line.
#include "core/quantity_units.h"

#include <gtest/gtest.h>

namespace vemtra {
namespace {

TEST(QuantityUnits, CommentLinesNameTheColumns) {
    QuantityUnits units;
    for (const char* line :
         {"; Probe to calibrate : PT100", "; Raw unit : m\x01V",
          ";reference UNIT:\t\xB0"
          "C  ",
          "; Raw unit : mV", "; Raw unit : V", "; Reference quantity : temperature",
          "12 ; raw quantity : not a comment", "; raw Quantity:"})
        NoteQuantityLine(line, units);
    EXPECT_EQ(units.raw.unit, "mV");  // the control character's line is ignored, then first wins
    EXPECT_EQ(units.raw.name, "");
    EXPECT_EQ(units.reference.unit,
              "\xC2\xB0"
              "C");
    EXPECT_EQ(units.reference.name, "temperature");
    EXPECT_EQ(QuantityTitle(units.reference, "Reference value"),
              "temperature (\xC2\xB0"
              "C)");
    EXPECT_EQ(QuantityTitle(units.raw, "Raw reading"), "Raw reading (mV)");
    EXPECT_EQ(QuantityTitle(Quantity{}, "Raw reading"), "Raw reading");
    EXPECT_EQ(Suffixed("0.25", "mV"), "0.25 mV");
    EXPECT_EQ(Suffixed("0.25", ""), "0.25");
}

TEST(QuantityUnits, UnitsGivenByTheUser) {
    const struct {
        const char* unit;
        const char* refusal;
    } cases[] = {
        {"\xC2\xB0"
         "C",
         ""},
        {"\xCE\xA9", ""},
        {"m\tV", "a unit without control characters"},
        {"\xB0"
         "C",
         "a unit in UTF-8"},                  // Latin-1, not UTF-8
        {"\xC0\xAF", "a unit in UTF-8"},      // overlong
        {"\xED\xA0\x80", "a unit in UTF-8"},  // a surrogate
        {"\xE2\x82", "a unit in UTF-8"},      // cut short
        {"0123456789012345678901234567890123456789012345678901234567890123456789",
         "a unit of at most 64 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnitRefusal(c.unit), c.refusal) << c.unit;
}

}  // namespace
}  // namespace vemtra
