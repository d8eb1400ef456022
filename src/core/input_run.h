// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One input through one calculation run, as a freshly started window would make it right after
// opening the file: what every output form of vemtra-calc (and each input of a batch) and the
// window program's headless plot export start from.
#include <cstdio>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/compact_document.h"
#include "core/quantity_units.h"

namespace vemtra {

enum class Outcome {
    Report,      // the run ended with its report
    InputError,  // a data line was rejected: the pane holds the input-error text
    Stopped,     // an error (floating point, memory, ...) stopped the run
    Unreadable,  // the input could not be loaded
};

// "report", "input-error", "stopped", "unreadable": the word the machine-readable forms use.
const char* OutcomeName(Outcome outcome);

struct InputRun {
    Outcome outcome = Outcome::Unreadable;
    std::string paneBytes;              // what Write to file would store (CR LF line ends)
    std::vector<std::string> messages;  // the message box texts kept, in order
    std::size_t messageCount = 0;       // message boxes in all
    std::string error;                  // why it was unreadable or stopped
    RunResult result{};                 // the run's points and coefficients (not Unreadable)
    QuantityUnits units;                // named by the input's comment lines
};

// order: the order list's item 1 to 5. Message box texts go to echo as they come (unless it is
// nullptr), and the first keepMessages are kept. kind: the production line takes regular
// files only. keepReport false: paneBytes stays empty, for callers that write other forms
// (the run still computes and checks every figure of the report). Never throws for the input's
// faults.
InputRun RunInput(const std::string& path, int order, bool offset, std::FILE* echo,
                  std::size_t keepMessages, InputKind kind = InputKind::Any,
                  bool keepReport = true);

// The same run on a document already loaded (never Unreadable).
InputRun RunDocument(const CompactDocument& document, int order, bool offset, std::FILE* echo,
                     std::size_t keepMessages, bool keepReport = true);

}  // namespace vemtra
