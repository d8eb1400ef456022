// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calculation run behind the "calculate" button, talking to the window through RunHost.
#include <array>
#include <limits>
#include <vector>

#include "core/text.h"

namespace vemtra {

// What the run sees of the window. The Qt window, the command line and the tests implement it.
class RunHost {
  public:
    virtual ~RunHost() = default;
    // Editor: line count (the empty line after a final line break not counted) and line i.
    // The run uses at most the first 4096 characters of a line.
    virtual int EditorLineCount() const = 0;
    virtual Text EditorLine(int index) const = 0;
    // Order list: selected item index, -1 when nothing is selected.
    virtual int OrderIndex() const = 0;
    virtual void SelectOrder(int index) = 0;
    virtual bool OffsetChecked() const = 0;
    // Results pane: append whole lines at the end; empty it; word wrap on with the vertical
    // scroll bar only (true) or off with both scroll bars (false).
    virtual void AppendResultLines(const std::vector<Text>& lines) = 0;
    virtual void ClearResults() = 0;
    virtual void SetResultsWordWrap(bool wrap) = 0;
    virtual void EnableResultsMenu() = 0;
    // Whether anybody reads the report's lines: a host that throws them away spares the run
    // their text (every figure is still computed and checked, so the run ends the same way).
    virtual bool KeepsReportLines() const { return true; }
    // The modal message box with one OK button.
    virtual void ShowMessage(TextView message) = 0;
};

enum class RunEnding { Report, InputErrorLine };

// One point as the fit used it.
struct FitPoint {
    long double x;  // rawdata value, 32768 already subtracted when the offset box was checked
    long double y;  // reference value
    int line;       // editor line, counted from 1 as editors count (the messages count from 0)
    // Rawdata value as read, before the offset. The run fills it; points put together by
    // other means may leave it, and then it shows as not a number rather than a false value.
    long double raw = std::numeric_limits<long double>::quiet_NaN();
};

struct RunResult {
    RunEnding ending;
    int order;                                // the order actually fitted, 0 to 5
    std::array<long double, 7> coefficients;  // slot k+1: coefficient of x^k
    bool offset = false;                      // the offset box as the run read it
    std::vector<FitPoint> points;             // every point read, in the order of the lines
};

// One run. A platform error (PlatformError) stops it: the lines appended so far stay in
// the pane, and the exception reaches the caller after every array is released.
RunResult CalculationRun(RunHost& host);

}  // namespace vemtra
