// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ticks of a chart axis: the data's range with 3 % room either side (never stretched to
// 0), ticks at round steps (1, 2 or 5 times a power of ten, three to eight of them), and labels
// short enough for a 640-pixel window: plain where every label fits in six characters, else
// one SI-style exponent (a multiple of 3) for the whole axis.
//   AxisTicksOf(10000, 58000)  -> 8560 to 59440; "10000", "20000", ..., "50000"
//   AxisTicksOf(0, 2.5e6)      -> "0", "0.5e6", "1.0e6", "1.5e6", "2.0e6", "2.5e6"
//   AxisTicksOf(-0.0021, 0.0017) -> "-2.0e-3", "-1.5e-3", ..., "0", ..., "1.5e-3"
//   AxisTicksOf(0, 2.5e-7)     -> "0", "50e-9", "100e-9", "150e-9", "200e-9", "250e-9"
//   AxisTicksOf(1, 7)          -> 0.82 to 7.18; "1", "2", ..., "7"
#include <QString>
#include <vector>

namespace vemtra {

struct AxisTicks {
    double first = 0, last = 0;  // the axis' range
    double step = 1;
    std::vector<double> values;  // the multiples of step from first to last
    std::vector<QString> labels;
};

// For data from low to high (equal, or not finite, is widened to a span around it).
AxisTicks AxisTicksOf(double low, double high);

}  // namespace vemtra
