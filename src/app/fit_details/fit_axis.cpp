// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_axis.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"

namespace vemtra {
namespace {

// 1, 2 or 5 times a power of ten, near span / 8: three to eight ticks.
double TickStep(double span) {
    const double rough = span / 8;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

// Decimals that show every multiple of step (of at most 3 significant digits) exactly.
int DecimalsOf(double step) {
    int decimals = 0;
    while (decimals < 20 && std::abs(step - std::round(step)) > step * 1e-9) {
        step *= 10;
        ++decimals;
    }
    return decimals;
}

}  // namespace

AxisTicks AxisTicksOf(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) low = -1, high = 1;
    if (low > high) std::swap(low, high);
    double span = high - low;
    // A span of nothing (one point, or the differences of an exact fit): one percent around.
    if (!(span > std::max(std::abs(low), std::abs(high)) * 1e-12)) {
        const double half = high != 0 ? std::abs(high) * 0.01 : 1.0;
        low -= half;
        high += half;
        span = high - low;
    }
    AxisTicks ticks;
    // A little room so no point sits on the frame; the ends are not rounded to a step, so raw
    // readings from 10000 keep their axis near 10000 instead of stretching it to 0.
    ticks.first = low - span * 0.03;
    ticks.last = high + span * 0.03;
    ticks.step = TickStep(span);
    const double k0 = std::ceil(ticks.first / ticks.step);
    for (int i = 0; i <= 20 && (k0 + i) * ticks.step <= ticks.last; ++i) {
        const double value = (k0 + i) * ticks.step;
        // Zero as zero, not as a rounding residue of 1e-19.
        ticks.values.push_back(std::abs(value) < ticks.step * 1e-9 ? 0.0 : value);
    }

    // Plain where every label fits in six characters; else the mantissas of one exponent.
    const auto labels = [&](int exponent) {
        const double scale = std::pow(10.0, exponent);
        const int decimals = DecimalsOf(ticks.step / scale);
        std::vector<QString> texts;
        for (const double value : ticks.values) {
            QString text = QString::fromStdString(DecimalsText(value / scale, decimals));
            if (value == 0)
                text = "0";
            else if (exponent != 0)
                text += 'e' + QString::number(exponent);
            texts.push_back(text);
        }
        return texts;
    };
    ticks.labels = labels(0);
    if (std::all_of(ticks.labels.begin(), ticks.labels.end(),
                    [](const QString& text) { return text.size() <= 6; }))
        return ticks;
    double largest = 0;
    for (const double value : ticks.values) largest = std::max(largest, std::abs(value));
    ticks.labels = labels(static_cast<int>(std::floor(std::log10(largest) / 3)) * 3);
    return ticks;
}

}  // namespace vemtra
