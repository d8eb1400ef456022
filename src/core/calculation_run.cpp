// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calculation_run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "core/data_array.h"
#include "core/data_line_parser.h"
#include "core/input_document.h"
#include "core/platform_error.h"
#include "core/polynom.h"
#include "core/report.h"
#include "core/version.h"

namespace vemtra {
namespace {

constexpr std::size_t kCommentLimit = 90;
constexpr int kMaxTokenPosition = 255;  // positions are held in 8-bit counters
constexpr int kMaxTokenCount = 255;
constexpr std::int32_t kLastPointSlot = kDataArraySize - 1;
constexpr int kDefaultOrderIndex = 1;  // " 2nd order approximation"

// Collects the appended lines, so the window receives a whole stretch (a report) in one
// insertion; the stretch is handed over before anything else reaches the host. A stretch of
// very many comment lines goes over in parts, so that it is never held twice in full (32 bytes
// a line here, on top of what the host keeps).
class PendingLines {
  public:
    static constexpr std::size_t kLinesPerInsertion = 65536;
    explicit PendingLines(RunHost& host) : host_(host) {}
    std::vector<Text>& lines() { return lines_; }
    void Add(Text line) {
        lines_.push_back(std::move(line));
        if (lines_.size() >= kLinesPerInsertion) Flush();
    }
    void Flush() {
        if (lines_.empty()) return;
        host_.AppendResultLines(lines_);
        lines_.clear();
    }

  private:
    RunHost& host_;
    std::vector<Text> lines_;
};

class RunSink : public InputErrorSink {
  public:
    RunSink(RunHost& host, PendingLines& pending) : host_(host), pending_(pending) {}
    void ShowMessage(TextView message) override {
        pending_.Flush();
        host_.ShowMessage(message);
    }
    void SetInputError() override { inputError = true; }
    bool inputError = false;

  private:
    RunHost& host_;
    PendingLines& pending_;
};

struct RunArrays {
    std::unique_ptr<TDataArray> rawdata, reference, coefficients;
};

// Slots 0 to 7 of the coefficients: all that the solver (at most seven unknowns), the result
// and the report read.
constexpr std::size_t kCoefficientSlotsRead = 8;

RunArrays ObtainArrays() {
    try {
        // Zeroing 300 KB on every run would cost more than a short run itself: the parser writes
        // a point's two slots before anything reads them, and only the coefficient slots that
        // are read start at zero.
        RunArrays arrays{std::make_unique_for_overwrite<TDataArray>(),
                         std::make_unique_for_overwrite<TDataArray>(),
                         std::make_unique_for_overwrite<TDataArray>()};
        std::fill_n(arrays.coefficients->begin(), kCoefficientSlotsRead, 0.0L);
        return arrays;
    } catch (const std::bad_alloc&) {
        throw PlatformError(kOutOfMemory);
    }
}

// Order list item index + 1, as an 8-bit order.
int OrderFromIndex(int index) {
    if (index < -1 || index > 254) RaiseRangeCheck();
    return index + 1;
}

// Counts the blank-separated tokens the way the 8-bit counters allow: the position of each
// blank within what is left of the line must fit, and so must the count.
int CountTokens(TextView line) {
    int count = 0;
    auto addToken = [&count] {
        if (count == kMaxTokenCount) RaiseIntegerOverflow();
        ++count;
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(u' ', start);
        if (blank == TextView::npos) break;
        const std::size_t position = blank - start + 1;
        if (position > static_cast<std::size_t>(kMaxTokenPosition)) RaiseRangeCheck();
        if (position > 1) addToken();
        start = blank + 1;
    }
    if (start < line.size()) addToken();
    return count;
}

Text LineErrorMessage(int index, TextView line) {
    const std::string head = "ERROR in line #" + std::to_string(index) + ": <";
    Text message;
    message.reserve(head.size() + line.size() + 1);
    message.append(head.begin(), head.end());
    message += line;
    message += u'>';
    return message;
}

RunResult Run(RunHost& host, PendingLines& pending, RunArrays& arrays) {
    TDataArray& rawdata = *arrays.rawdata;
    TDataArray& reference = *arrays.reference;
    TDataArray& coefficients = *arrays.coefficients;
    RunSink sink(host, pending);

    int order = OrderFromIndex(host.OrderIndex());
    if (order == 0) {
        host.SelectOrder(kDefaultOrderIndex);
        order = OrderFromIndex(host.OrderIndex());
    }
    // The check box cannot change while the run holds the window (its boxes are modal).
    const bool offset = host.OffsetChecked();

    pending.Add(WidenAscii(" ***  Tovrenik's Skorvel Vemtra " VEMTRA_VERSION " ***"));
    pending.Add(Text(u" "));

    std::int32_t count = 0;
    std::vector<int> pointLines;
    std::vector<long double> typedRaw;
    const int lineCount = host.EditorLineCount();
    // Every editor line gives at most one pane line; a huge editor of empty lines gives none.
    pending.lines().reserve(static_cast<std::size_t>(std::min(lineCount, kDataArraySize)) + 16);
    for (int i = 0; i < lineCount; ++i) {
        Text line = host.EditorLine(i);
        if (line.size() > kEditorLineReadLimit) line.resize(kEditorLineReadLimit);
        if (line.empty()) continue;
        if (line[0] == u';') {
            pending.Add(line.substr(1, kCommentLimit));
            continue;
        }
        if (CountTokens(line) == 2) {
            if (count > kLastPointSlot) RaiseRangeCheck();
            ParseDataLine(line, rawdata[count], reference[count], sink);
            typedRaw.push_back(rawdata[count]);
            if (offset) rawdata[count] = rawdata[count] - kMeOffset;
            pointLines.push_back(i + 1);
            ++count;
        } else {
            sink.ShowMessage(LineErrorMessage(i, line));
            sink.inputError = true;
        }
    }

    if (order >= count) {
        order = count >= 1 ? count - 1 : 0;
        host.SelectOrder(order - 1);
    }

    PolyFit(rawdata, reference, count, order, coefficients);

    RunResult result{RunEnding::Report, order, {}, offset, {}};
    for (std::size_t slot = 0; slot < result.coefficients.size(); ++slot)
        result.coefficients[slot] = slot == 0 ? 0.0L : coefficients[slot];
    result.points.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k)
        result.points.push_back({rawdata[k], reference[k], pointLines[static_cast<std::size_t>(k)],
                                 typedRaw[static_cast<std::size_t>(k)]});

    if (sink.inputError) {
        pending.Flush();
        host.SetResultsWordWrap(true);
        host.ClearResults();
        pending.Add(
            WidenAscii("At least one error occurred at data input, re-edit data or remove line !"));
        pending.Flush();
        result.ending = RunEnding::InputErrorLine;
        return result;
    }

    host.SetResultsWordWrap(false);
    AppendReportBody(
        {rawdata, reference, coefficients, count, order, offset, host.KeepsReportLines()},
        pending.lines());
    pending.Flush();
    host.EnableResultsMenu();
    return result;
}

}  // namespace

RunResult CalculationRun(RunHost& host) {
    // Released on every way out by their owners.
    RunArrays arrays = ObtainArrays();
    PendingLines pending(host);
    try {
        return Run(host, pending, arrays);
    } catch (const std::bad_alloc&) {
        // Callers handle the platform's errors alone; memory running out is one of them.
        try {
            pending.Flush();
        } catch (const std::bad_alloc&) {
            // The pane could not take the lines either: the error still has to be told.
        }
        throw PlatformError(kOutOfMemory);
    } catch (...) {
        // What the run appended before the stop stays in the pane.
        pending.Flush();
        throw;
    }
}

}  // namespace vemtra
