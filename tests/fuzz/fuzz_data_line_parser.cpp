// SPDX-License-Identifier: GPL-3.0-or-later
// ParseDataLine on any line. Properties: both values are always written; at most one message,
// exactly for the first token the reader refuses, with the token as cut out, and the input
// error set with it and only with it; the values are the reader's values of the two tokens
// cut at blanks alone; a token position beyond 255 is "Range check error", a magnitude beyond
// the range "Floating point overflow", and no other exception leaves the parser.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_line_parser.h"
#include "core/number_reader.h"
#include "core/platform_error.h"
#include "fuzz_check.h"

namespace {

using vemtra::Text;
using vemtra::TextView;

class RecordingSink : public vemtra::InputErrorSink {
  public:
    void ShowMessage(TextView message) override { messages.emplace_back(message); }
    void SetInputError() override { ++inputErrors; }
    std::vector<Text> messages;
    int inputErrors = 0;
};

// What the parser must do, step by step: the tokens, and where it must stop.
struct Expected {
    std::string error;  // a platform error that must stop the parser
    Text message;       // the one message box, if any
    long double rawdata = 0.0L;
    long double reference = 0.0L;
};

// Cuts the next token after the blanks; false when its end lies beyond position 255.
bool NextToken(TextView& rest, Text& token) {
    std::size_t i = 0;
    while (i < rest.size() && rest[i] == u' ') ++i;
    rest.remove_prefix(i);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != u' ') ++end;
    if (end + 1 > 255) return false;
    token.assign(rest.substr(0, end));
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    return true;
}

// Reads with the reader (fuzzed on its own); false and a message for a refused token.
bool Read(const Text& token, long double& target, Expected& expected) {
    try {
        if (vemtra::ReadNumber(token, target)) return true;
        expected.message = u"ERROR : >" + token + u"< cannot be interpreted !";
    } catch (const vemtra::PlatformError& error) {
        expected.error = error.what();
    }
    return false;
}

Expected Predict(TextView line) {
    Expected expected;
    TextView rest = line;
    Text token;
    if (!NextToken(rest, token)) {
        expected.error = vemtra::kRangeCheckError;
        return expected;
    }
    if (!Read(token, expected.rawdata, expected)) return expected;
    if (!NextToken(rest, token)) {
        expected.error = vemtra::kRangeCheckError;
        return expected;
    }
    long double reference = 0.0L;
    if (Read(token, reference, expected)) expected.reference = reference;
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text line = vemtra::fuzz::FuzzText({reinterpret_cast<const char*>(data), size});
    const std::string context = "line: <" + vemtra::fuzz::Shown(line) + ">";
    const Expected expected = Predict(line);

    RecordingSink sink;
    long double rawdata = 1.25L;  // the parser must overwrite both
    long double reference = 1.25L;
    std::string error;
    try {
        vemtra::ParseDataLine(line, rawdata, reference, sink);
    } catch (const vemtra::PlatformError& caught) {
        error = caught.what();
    }
    FUZZ_CHECK(error == expected.error,
               context + " error: \"" + error + "\" expected: \"" + expected.error + "\"");
    FUZZ_CHECK(sink.messages.size() <= 1, context + " more than one message");
    const Text message = sink.messages.empty() ? Text() : sink.messages[0];
    FUZZ_CHECK(message == expected.message,
               context + " message: " + vemtra::fuzz::Shown(message) +
                   " expected: " + vemtra::fuzz::Shown(expected.message));
    FUZZ_CHECK(sink.inputErrors == (message.empty() ? 0 : 1), context + " input error flag");
    if (!error.empty()) return 0;  // the run stops; the values are never used
    FUZZ_CHECK(vemtra::fuzz::SameBits(rawdata, expected.rawdata),
               context + " rawdata " + vemtra::fuzz::Bits(rawdata));
    FUZZ_CHECK(vemtra::fuzz::SameBits(reference, expected.reference),
               context + " reference " + vemtra::fuzz::Bits(reference));
    return 0;
}
