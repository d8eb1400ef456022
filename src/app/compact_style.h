// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bottom row keeps its design widths (the layout rule counts on them), which Windows' thin
// control chrome filled exactly; this style trims the chrome of the check box and the order list
// so that their captions fit those widths.
#include <QProxyStyle>

namespace vemtra {

class CompactStyle : public QProxyStyle {
    Q_OBJECT
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
};

}  // namespace vemtra
