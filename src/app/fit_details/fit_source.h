// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the "Fit details" window needs of the main window: the last run and where it came
// from, a way to pick an order and calculate again, and a way to show a point's line in the
// editor. The window is told of every finished run through its Refresh slot.
#include <QString>
#include <optional>
#include <string>

#include "core/calculation_run.h"
#include "core/quantity_units.h"

namespace vemtra {

class FitSource {
  public:
    virtual ~FitSource() = default;
    // The last run when it ended with its report; nothing before the first run and after a
    // run that ended without one.
    virtual std::optional<RunResult> lastRun() const = 0;
    // The file the editor's text was loaded from or saved to, as the main window's caption
    // names it; empty when the text has no file.
    virtual QString inputPath() const = 0;
    // The text the last run with a report calculated, as the bytes Save would write (8-bit,
    // CR LF); none when not known.
    virtual std::optional<std::string> lastRunText() const { return std::nullopt; }
    // The quantities and units the last run's comment lines name; none given by default.
    virtual QuantityUnits quantityUnits() const { return {}; }
    // The order (1..5) the last run was asked for, before a run with too few points lowered it.
    virtual int orderAsked() const = 0;
    // Selects order (1..5) in the order list and runs "calculate".
    virtual void selectOrderAndCalculate(int order) = 0;
    // Selects editor line line (counted from 1) and scrolls it into view.
    virtual void selectLine(int line) = 0;
};

}  // namespace vemtra
