// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the Fit details window opens: its wanted size, less room for the frame and a panel on a
// small screen but never below its minimum, centred in the screen's free area and never beyond
// its top left corner (a screen no larger than the minimum then shows the whole window, its
// bottom and right edges included).
//   DetailsWindowGeometry({0, 0, 1920, 1080}, {900, 660}, {640, 480})  ->  (510, 210) 900 x 660
//   DetailsWindowGeometry({0, 0, 1024, 768}, {900, 660}, {640, 480})   ->  (62, 54) 900 x 660
//   DetailsWindowGeometry({0, 0, 640, 480}, {900, 660}, {640, 480})    ->  (0, 0) 640 x 480
#include <QRect>
#include <QSize>
#include <algorithm>

namespace vemtra {

inline QRect DetailsWindowGeometry(const QRect& free, const QSize& wanted, const QSize& minimum) {
    const QSize size = wanted.boundedTo(free.size() - QSize(40, 60)).expandedTo(minimum);
    return {free.left() + std::max(0, (free.width() - size.width()) / 2),
            free.top() + std::max(0, (free.height() - size.height()) / 2), size.width(),
            size.height()};
}

}  // namespace vemtra
