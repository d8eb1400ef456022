#pragma once
// A calculation run over given lines with nobody watching: the pane and the message boxes go
// nowhere. For the self-test, the benchmarks and the tests, which want the run's result only.
//   RunLines({"0 1", "1 3", "2 7", "3 13"}, 1, false) -> order 1, the report's coefficients
//   and the four points.
#include <string>
#include <vector>

#include "core/calculation_run.h"

namespace vemtra {

// order 1 to 5 as the order list offers it; lines are 8-bit text without line ends.
RunResult RunLines(const std::vector<std::string>& lines, int order, bool offset);

}  // namespace vemtra
