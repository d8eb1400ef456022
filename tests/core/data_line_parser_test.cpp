// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_line_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/platform_error.h"

namespace vemtra {
namespace {

class RecordingSink : public InputErrorSink {
  public:
    void ShowMessage(TextView message) override { messages.emplace_back(message); }
    void SetInputError() override { ++inputErrors; }

    std::vector<Text> messages;
    int inputErrors = 0;
};

std::string Narrow(TextView text) {
    return std::string(text.begin(), text.end());
}

struct Outcome {
    long double rawdata = 99.0L;  // anything but zero, to see that both are written
    long double reference = 99.0L;
    RecordingSink sink;
};

Outcome Parse(const Text& line) {
    Outcome outcome;
    ParseDataLine(line, outcome.rawdata, outcome.reference, outcome.sink);
    return outcome;
}

struct LineCase {
    const char16_t* line;
    long double rawdata;
    long double reference;
    const char16_t* message;  // nullptr: no message expected
};

TEST(DataLineParser, ReadsBothNumbersOrReportsTheFirstUnreadableToken) {
    const LineCase cases[] = {
        {u"100 20.5", 100.0L, 20.5L, nullptr},
        {u"   100     20.5   ", 100.0L, 20.5L, nullptr},
        {u"-1.5e3 +2", -1500.0L, 2.0L, nullptr},
        {u"1.5E+03 007", 1500.0L, 7.0L, nullptr},
        {u". 5.", 0.0L, 5.0L, nullptr},
        {u"e5 -0", 0.0L, -0.0L, nullptr},
        {u"1 2 anything after the second token", 1.0L, 2.0L, nullptr},
        {u"100 20,5", 100.0L, 0.0L, u"ERROR : >20,5< cannot be interpreted !"},
        {u"abc 20,5", 0.0L, 0.0L, u"ERROR : >abc< cannot be interpreted !"},
        {u"  1e 5", 0.0L, 0.0L, u"ERROR : >1e< cannot be interpreted !"},
        {u"7 1.5.2", 7.0L, 0.0L, u"ERROR : >1.5.2< cannot be interpreted !"},
        {u"--1 2", 0.0L, 0.0L, u"ERROR : >--1< cannot be interpreted !"},
        {u"0x1F 2", 0.0L, 0.0L, u"ERROR : >0x1F< cannot be interpreted !"},
        {u"1\t2 3", 0.0L, 0.0L, u"ERROR : >1\t2< cannot be interpreted !"},
        {u"4 5\u00B0", 4.0L, 0.0L, u"ERROR : >5\u00B0< cannot be interpreted !"},
        {u"   ", 0.0L, 0.0L, u"ERROR : >< cannot be interpreted !"},
    };
    for (const auto& c : cases) {
        const Outcome out = Parse(c.line);
        const std::string line = Narrow(c.line);
        EXPECT_EQ(out.rawdata, c.rawdata) << line;
        EXPECT_EQ(std::signbit(out.rawdata), std::signbit(c.rawdata)) << line;
        EXPECT_EQ(out.reference, c.reference) << line;
        EXPECT_EQ(std::signbit(out.reference), std::signbit(c.reference)) << line;
        if (c.message) {
            // One message and one input error per line, however many tokens are bad.
            ASSERT_EQ(out.sink.messages.size(), 1u) << line;
            EXPECT_EQ(out.sink.messages[0], Text(c.message)) << line;
            EXPECT_EQ(out.sink.inputErrors, 1) << line;
        } else {
            EXPECT_TRUE(out.sink.messages.empty()) << line;
            EXPECT_EQ(out.sink.inputErrors, 0) << line;
        }
    }
}

// A token of n characters that reads as 1.
Text LongToken(std::size_t n) {
    return Text(n - 1, u'0') + u"1";
}

TEST(DataLineParser, TokenPositionsAreLimitedTo255) {
    const Text blanks(300, u' ');
    // Leading and separating blanks are deleted before positions are taken.
    Outcome out = Parse(blanks + u"3" + blanks + u"4" + blanks);
    EXPECT_EQ(out.rawdata, 3.0L);
    EXPECT_EQ(out.reference, 4.0L);

    out = Parse(LongToken(254) + u" " + LongToken(254));
    EXPECT_EQ(out.rawdata, 1.0L);
    EXPECT_EQ(out.reference, 1.0L);
    EXPECT_TRUE(out.sink.messages.empty());

    struct TooLong {
        Text line;
        long double rawdataAfter;
    };
    const TooLong cases[] = {
        {LongToken(255) + u" 2", 0.0L},
        {u"  " + LongToken(300) + u" 2", 0.0L},
        {u"5 " + LongToken(255), 5.0L},
        {u"5   " + LongToken(255) + u" ", 5.0L},
    };
    for (const auto& c : cases) {
        long double rawdata = 99.0L;
        long double reference = 99.0L;
        RecordingSink sink;
        try {
            ParseDataLine(c.line, rawdata, reference, sink);
            ADD_FAILURE() << "no range check for a line of " << c.line.size() << " characters";
        } catch (const PlatformError& error) {
            EXPECT_STREQ(error.what(), kRangeCheckError);
        }
        EXPECT_EQ(rawdata, c.rawdataAfter);
        EXPECT_EQ(reference, 0.0L);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(sink.inputErrors, 0);
    }
}

TEST(DataLineParser, OverflowStopsAfterTheFirstNumberIsStored) {
    long double rawdata = 99.0L;
    long double reference = 99.0L;
    RecordingSink sink;
    try {
        ParseDataLine(u"12.5 1e5000", rawdata, reference, sink);
        ADD_FAILURE() << "no overflow";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), kFloatingPointOverflow);
    }
    EXPECT_EQ(rawdata, 12.5L);
    EXPECT_EQ(reference, 0.0L);
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace vemtra
