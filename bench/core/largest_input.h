#pragma once
// The largest input the window takes: 6145 data lines with comments, a calibration-like curve
// (rawdata from 3 up in steps of 10, references with 4 decimals, a comment header and a
// comment every 512 lines).
#include <charconv>
#include <string>
#include <vector>

#include "core/data_array.h"

namespace vemtra::bench {

inline std::vector<std::string> LargestInputLines() {
    std::vector<std::string> lines = {
        "; Probe to calibrate   : PT100-7", "; Sensor to calibrate  : S/N 4421",
        "; Date of calibration  : 14.03.2021 09:41:07", ";  ", ";  Rawdata    Reference"};
    for (int k = 0; k < kDataArraySize; ++k) {
        if (k % 512 == 511) lines.push_back("; block " + std::to_string(k / 512));
        const double x = 3 + 10.0 * k;
        const double y = -40 + 3.19e-3 * x + 2.1e-9 * x * x - 1.3e-14 * x * x * x;
        char text[64];
        char* end = std::to_chars(text, text + sizeof text, static_cast<int>(x)).ptr;
        *end++ = ' ';
        end = std::to_chars(end, text + sizeof text, y, std::chars_format::fixed, 4).ptr;
        lines.emplace_back(text, end);
    }
    return lines;
}

}  // namespace vemtra::bench
