// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One input's results as a JSON document of schema "vemtra-fit/1" (see docs/formats.md):
//   {"schema": "vemtra-fit/1", "input": "probe.CID", "outcome": "report", "exit_status": 0,
//    "messages": [], "error": null, "order_asked": 2, "offset": 0,
//    "fit": {"order": 1, "n": 3, "coefficients": [{"power": 0, "report": {"value": 1.5,
//            "text": "1.50000000000000000000e+00"}, "exact": {...}, ...}], ...}}
// Numbers are JSON numbers holding the nearest double; coefficients carry in addition the
// 21-digit text that reads back as the exact 80-bit value. "fit" is null unless the run ended
// with its report.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/evaluated_reading.h"
#include "core/fit_evidence.h"
#include "core/input_run.h"
#include "core/known_uncertainty.h"
#include "core/quantity_units.h"
#include "core/text_blocks.h"

namespace vemtra {

inline constexpr const char* kFitSchema = "vemtra-fit/2";

struct FitJsonSource {
    std::string inputPath;
    int orderAsked = 2;
    bool offsetAsked = false;
    int exitStatus = 0;
    const InputRun* run = nullptr;
    const FitEvidence* evidence = nullptr;  // of a run with a report; nullptr without one
    // Each of these adds its member to "fit" only when given, so a document without them keeps
    // its bytes.
    const KnownUncertaintyFit* weighted = nullptr;  // "weighted": the known-uncertainty fit
    const QuantityUnits* units = nullptr;           // "units": when a name or unit is not empty
    std::vector<EvaluatedReading> readings = {};    // "readings": the readings asked for, in order
};

nlohmann::ordered_json FitJson(const FitJsonSource& source);

// The document as written: two-space indents, one final line break; bytes that are not UTF-8
// (in a file name) become U+FFFD.
std::string FitJsonText(const nlohmann::ordered_json& document);

// The same text as FitJsonText(FitJson(source)), written faster (the points directly).
std::string FitJsonText(const FitJsonSource& source);
// That text handed to write in blocks as it is made.
void WriteFitJson(const FitJsonSource& source, const TextWriter& write);

}  // namespace vemtra
