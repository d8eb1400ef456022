// A whole calculation run over any editor text, order choice (nothing selected included) and
// offset choice, through a recording RunHost. Properties: the run ends in one of its three
// endings (the report, the input-error line, a defined platform error); every message box is
// the one the line deserves, in order, with the pane flushed before it; comment lines, the
// order clamp and the number of table rows follow the editor; the report holds no non-number;
// a platform error keeps what was appended; and stale floating-point fault flags left by the
// caller change nothing.
#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/data_line_parser.h"
#include "core/number_reader.h"
#include "core/platform_error.h"
#include "fuzz_check.h"

namespace {

using vemtra::Text;
using vemtra::TextView;
using vemtra::fuzz::Shown;

const Text kTitle = u" ***  Tovrenik's Skorvel Vemtra 1.5 ***";
const Text kErrorLine = u"At least one error occurred at data input, re-edit data or remove line !";
constexpr std::size_t kMaxLines = 7000;  // enough to pass the 6145 points of the arrays
// A repeated text stops here: 6145 lines "1 2" fit in it, and so do 7000 one-character lines.
// Long lines repeated by the thousand would only make each input cost as much as hundreds.
constexpr std::size_t kMaxCharacters = 1u << 15;

// The editor's lines: the input's lines, repeated; held once, not copied for every repetition.
struct Editor {
    const std::vector<Text>& once;
    std::size_t size;
    TextView line(std::size_t index) const { return once[index % once.size()]; }
};

class RecordingHost : public vemtra::RunHost {
  public:
    RecordingHost(const Editor& editor, int orderIndex, bool offset)
        : editor_(editor), orderIndex_(orderIndex), offset_(offset) {}
    int EditorLineCount() const override { return static_cast<int>(editor_.size); }
    Text EditorLine(int index) const override {
        FUZZ_CHECK(index >= 0 && index < EditorLineCount(), "line index " + std::to_string(index));
        return Text(editor_.line(static_cast<std::size_t>(index)));
    }
    int OrderIndex() const override { return orderIndex_; }
    void SelectOrder(int index) override {
        FUZZ_CHECK(index >= -1 && index <= 4, "selected item " + std::to_string(index));
        orderIndex_ = index;
    }
    bool OffsetChecked() const override { return offset_; }
    void AppendResultLines(const std::vector<Text>& lines) override {
        pane.insert(pane.end(), lines.begin(), lines.end());
    }
    void ClearResults() override {
        pane.clear();
        ++clears;
    }
    void SetResultsWordWrap(bool wrap) override { wraps.push_back(wrap); }
    void EnableResultsMenu() override { menuEnabled = true; }
    void ShowMessage(TextView message) override {
        messages.emplace_back(message);
        paneAtMessage.push_back(pane.size());
    }

    int orderIndex() const { return orderIndex_; }
    std::vector<Text> pane, messages;
    std::vector<std::size_t> paneAtMessage;
    std::vector<bool> wraps;
    int clears = 0;
    bool menuEnabled = false;

  private:
    const Editor& editor_;
    int orderIndex_;
    bool offset_;
};

struct Outcome {
    std::string error;  // empty when the run returned
    vemtra::RunResult result{};
    std::vector<Text> pane, messages;
    std::vector<std::size_t> paneAtMessage;
    int orderIndex = 0;
};

// What the scan must do, worked out line by line with a plain tokenizer of its own.
struct Expected {
    std::string stop;        // a platform error met during the scan
    std::vector<Text> pane;  // title, blank and the comment lines
    std::vector<Text> messages;
    std::vector<std::size_t> paneAtMessage;
    int points = 0;
    int order = 0;
    int orderIndex = 0;
    bool inputError = false;
};

// The parser's part, for a line of two tokens; the reader is fuzzed on its own.
void ParseLine(TextView line, Expected& expected) {
    TextView rest = line;
    for (int tokenIndex = 0; tokenIndex < 2; ++tokenIndex) {
        while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
        const std::size_t end = std::min(rest.find(u' '), rest.size());
        if (end + 1 > 255) {
            expected.stop = vemtra::kRangeCheckError;
            return;
        }
        const Text token(rest.substr(0, end));
        rest.remove_prefix(end);
        long double value = 0.0L;
        try {
            if (vemtra::ReadNumber(token, value)) continue;
        } catch (const vemtra::PlatformError& error) {
            expected.stop = error.what();
            return;
        }
        expected.messages.push_back(u"ERROR : >" + token + u"< cannot be interpreted !");
        expected.paneAtMessage.push_back(expected.pane.size());
        expected.inputError = true;
        return;
    }
}

Expected Predict(const Editor& editor, int orderIndex) {
    Expected expected;
    expected.orderIndex = orderIndex;
    expected.order = orderIndex + 1;
    if (expected.order == 0) {
        expected.order = 2;
        expected.orderIndex = 1;
    }
    expected.pane = {kTitle, u" "};
    for (std::size_t i = 0; i < editor.size && expected.stop.empty(); ++i) {
        const TextView line = editor.line(i).substr(0, 4096);
        if (line.empty()) continue;
        if (line[0] == u';') {
            expected.pane.emplace_back(line.substr(1, 90));
            continue;
        }
        int tokens = 0;
        std::size_t run = 0;  // characters since the last blank
        for (const char16_t c : line) {
            if (c != u' ') {
                ++run;
                continue;
            }
            if (run + 1 > 255) expected.stop = vemtra::kRangeCheckError;
            if (expected.stop.empty() && run > 0 && ++tokens > 255)
                expected.stop = vemtra::kIntegerOverflow;
            if (!expected.stop.empty()) break;
            run = 0;
        }
        if (expected.stop.empty() && run > 0 && ++tokens > 255)
            expected.stop = vemtra::kIntegerOverflow;
        if (!expected.stop.empty()) break;
        if (tokens == 2) {
            if (expected.points > 6144) {
                expected.stop = vemtra::kRangeCheckError;
                break;
            }
            ParseLine(line, expected);
            ++expected.points;
        } else {
            expected.messages.push_back(u"ERROR in line #" + vemtra::WidenAscii(std::to_string(i)) +
                                        u": <" + Text(line) + u">");
            expected.paneAtMessage.push_back(expected.pane.size());
            expected.inputError = true;
        }
    }
    if (expected.order >= expected.points) {
        expected.order = expected.points >= 1 ? expected.points - 1 : 0;
        expected.orderIndex = expected.order - 1;
    }
    return expected;
}

Outcome Run(const Editor& editor, int orderIndex, bool offset, bool staleFlags) {
    RecordingHost host(editor, orderIndex, offset);
    Outcome outcome;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (staleFlags) std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID | FE_UNDERFLOW);
    try {
        outcome.result = vemtra::CalculationRun(host);
    } catch (const vemtra::PlatformError& error) {
        outcome.error = error.what();
        FUZZ_CHECK(outcome.error.size() > 0, "empty platform error");
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    const bool report = outcome.error.empty() && outcome.result.ending == vemtra::RunEnding::Report;
    FUZZ_CHECK(host.menuEnabled == report, "results menu enabled outside a report");
    if (outcome.error.empty()) {
        FUZZ_CHECK(!host.wraps.empty() && host.wraps.back() == !report, "word wrap of the ending");
        FUZZ_CHECK(host.clears == (report ? 0 : 1), "pane emptied " + std::to_string(host.clears));
    } else {
        FUZZ_CHECK(host.clears == 0, "pane emptied before a platform error");
    }
    outcome.pane = std::move(host.pane);
    outcome.messages = std::move(host.messages);
    outcome.paneAtMessage = std::move(host.paneAtMessage);
    outcome.orderIndex = host.orderIndex();
    return outcome;
}

bool StartsWith(const Text& text, TextView prefix) {
    return text.size() >= prefix.size() && TextView(text).substr(0, prefix.size()) == prefix;
}

// The body after the comment lines: its frame, and nothing in it that is not a number.
void CheckBody(const std::vector<Text>& body, const Expected& expected, bool offset, bool complete,
               const std::string& context) {
    const std::size_t rows = static_cast<std::size_t>(expected.points);
    const std::size_t order = static_cast<std::size_t>(expected.order);
    const std::size_t full = 3 + (order + 1) + 3 + rows + 3;
    FUZZ_CHECK(complete ? body.size() == full : body.size() < full,
               context + " body of " + std::to_string(body.size()) + " lines");
    for (std::size_t i = 0; i < body.size(); ++i) {
        const Text& line = body[i];
        for (const char16_t c : line)
            FUZZ_CHECK(c >= 0x20 && c < 0x7F, context + " body line: " + Shown(line));
        FUZZ_CHECK(line.find(u"NAN") == Text::npos && line.find(u"INF") == Text::npos,
                   context + " non-number in the report: " + Shown(line));
        if (i == 1)
            FUZZ_CHECK(line == (offset ? u"   Offset :  ME-offset (32768)"
                                       : u"   Offset :  no offset (0)"),
                       context + " offset line");
        if (i >= 3 && i < 4 + order) {
            const Text head = u"   A[" + vemtra::WidenAscii(std::to_string(i - 3)) + u"] = ";
            // A negative coefficient too small to be normal has no digits and so no sign.
            FUZZ_CHECK(StartsWith(line, head) && line.size() > 10 &&
                           (line[10] == u'+' || line[10] == u'-' ||
                            TextView(line).substr(10) == u"0.00000000E+0"),
                       context + " coefficient line: " + Shown(line));
        }
        const std::size_t firstRow = 7 + order;
        if (i >= firstRow && i < firstRow + rows) {
            std::string number = std::to_string(i - firstRow + 1);
            if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
            FUZZ_CHECK(StartsWith(line, vemtra::WidenAscii(number + ":  ")),
                       context + " table row: " + Shown(line));
        }
        if (i == full - 2)
            FUZZ_CHECK(StartsWith(line, u"   Standard deviation : ") && line.size() >= 36,
                       context + " standard deviation: " + Shown(line));
    }
    if (complete && rows == 0)
        FUZZ_CHECK(body[full - 2] == u"   Standard deviation : 0.000000E+00",
                   context + " no points: " + Shown(body[full - 2]));
}

void CheckOutcome(const Outcome& outcome, const Expected& expected, bool offset,
                  const std::string& context) {
    FUZZ_CHECK(outcome.messages == expected.messages,
               context + " messages: " + std::to_string(outcome.messages.size()) + " expected " +
                   std::to_string(expected.messages.size()) +
                   (outcome.messages.empty() ? "" : " first: " + Shown(outcome.messages[0])));
    FUZZ_CHECK(outcome.paneAtMessage == expected.paneAtMessage,
               context + " pane not flushed before a message");
    for (const Text& message : outcome.messages)
        FUZZ_CHECK(StartsWith(message, u"ERROR"), context + " message: " + Shown(message));

    const auto prefixEnd = expected.pane.size();
    const bool hasPrefix =
        outcome.pane.size() >= prefixEnd &&
        std::equal(expected.pane.begin(), expected.pane.end(), outcome.pane.begin());
    if (!expected.stop.empty()) {
        FUZZ_CHECK(outcome.error == expected.stop,
                   context + " error \"" + outcome.error + "\" expected \"" + expected.stop + "\"");
        FUZZ_CHECK(outcome.pane == expected.pane, context + " pane after a stop in the scan");
        return;
    }
    FUZZ_CHECK(outcome.orderIndex == expected.orderIndex,
               context + " order item " + std::to_string(outcome.orderIndex));
    if (expected.inputError) {
        if (!outcome.error.empty()) {
            // The fit is made with input errors too, and may overflow.
            FUZZ_CHECK(outcome.error == vemtra::kFloatingPointOverflow, context + outcome.error);
            FUZZ_CHECK(outcome.pane == expected.pane, context + " pane after a fit overflow");
            return;
        }
        FUZZ_CHECK(outcome.result.ending == vemtra::RunEnding::InputErrorLine,
                   context + " report despite an input error");
        FUZZ_CHECK(outcome.pane == std::vector<Text>{kErrorLine}, context + " error line");
        return;
    }
    FUZZ_CHECK(hasPrefix, context + " opening and comment lines");
    const std::vector<Text> body(outcome.pane.begin() + static_cast<long>(prefixEnd),
                                 outcome.pane.end());
    if (outcome.error.empty()) {
        FUZZ_CHECK(outcome.result.ending == vemtra::RunEnding::Report, context + " ending");
        FUZZ_CHECK(outcome.result.order == expected.order, context + " order");
        FUZZ_CHECK(expected.points != 1, context + " one point ended in a report");
        CheckBody(body, expected, offset, true, context);
        return;
    }
    // One point divides 0 by 0 for the deviation; otherwise only an overflow can stop it.
    const std::string allowed = expected.points == 1 ? vemtra::kInvalidFloatingPointOperation
                                                     : vemtra::kFloatingPointOverflow;
    FUZZ_CHECK(outcome.error == allowed, context + " error \"" + outcome.error + "\"");
    CheckBody(body, expected, offset, false, context);
    if (outcome.error == vemtra::kInvalidFloatingPointOperation)
        FUZZ_CHECK(body.size() == 3 + 1 + 3 + 1 + 1, context + " one-point body");
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
    if (a.error != b.error || a.pane != b.pane || a.messages != b.messages ||
        a.orderIndex != b.orderIndex)
        return false;
    if (!a.error.empty()) return true;
    if (a.result.ending != b.result.ending || a.result.order != b.result.order) return false;
    for (std::size_t k = 0; k < a.result.coefficients.size(); ++k)
        if (!vemtra::fuzz::SameBits(a.result.coefficients[k], b.result.coefficients[k]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int orderIndex = (data[0] & 7) % 6 - 1;  // -1 (nothing selected) to 4
    const bool offset = (data[0] & 8) != 0;
    // 0xFE and 0xFF repeat the text 64 times and up to the limits of the arrays: few choices,
    // since every long text costs as much as thousands of short ones.
    const unsigned repeatShift = data[1] == 0xFF ? 13 : data[1] == 0xFE ? 6 : 0;
    const Text text = vemtra::fuzz::FuzzText({reinterpret_cast<const char*>(data + 2), size - 2});

    std::vector<Text> once;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r') continue;
        if (i < text.size() || start < text.size()) once.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    std::size_t repeats = 0;
    while (repeats < (std::size_t{1} << repeatShift) && !once.empty() &&
           (repeats + 1) * once.size() <= kMaxLines &&
           (repeats + 1) * text.size() <= kMaxCharacters)
        ++repeats;
    const Editor editor{once, repeats * once.size()};

    const std::string context = "order item " + std::to_string(orderIndex) +
                                (offset ? ", offset" : "") + ", " + std::to_string(editor.size) +
                                " lines;";
    const Expected expected = Predict(editor, orderIndex);
    const Outcome clean = Run(editor, orderIndex, offset, false);
    CheckOutcome(clean, expected, offset, context);
    if (editor.size > 512) return 0;  // the long texts are there for the limits: spare the rerun
    const Outcome stale = Run(editor, orderIndex, offset, true);
    FUZZ_CHECK(SameOutcome(clean, stale),
               context + " stale fault flags changed the run: \"" + stale.error + "\"");
    return 0;
}
