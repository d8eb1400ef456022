// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the "Fit details" window needs of the main window: the last run, and a way to pick an
// order and calculate again. The window is told of every finished run through its Refresh
// slot.
#include <optional>

#include "core/calculation_run.h"

namespace vemtra {

class FitSource {
  public:
    virtual ~FitSource() = default;
    // The last run when it ended with its report; nothing before the first run and after a
    // run that ended without one.
    virtual std::optional<RunResult> lastRun() const = 0;
    // Selects order (1..5) in the order list and runs "calculate".
    virtual void selectOrderAndCalculate(int order) = 0;
};

}  // namespace vemtra
