// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_layout.h"

#include "core/platform_error.h"

namespace vemtra {
namespace {

int Add(int a, int b) {
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) RaiseIntegerOverflow();
    return sum;
}

int Sub(int a, int b) {
    int difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) RaiseIntegerOverflow();
    return difference;
}

}  // namespace

FormLayout ComputeFormLayout(int clientWidth, int clientHeight, int groupLeft, int groupTop,
                             BottomRowWidths widths) {
    FormLayout layout{};
    // The group box ends 20 pixels short of the right edge; 60 pixels below it hold the row.
    layout.groupWidth = Sub(Sub(clientWidth, 20), groupLeft);
    layout.groupHeight = Sub(Sub(clientHeight, 60), groupTop);
    layout.rowTop = Sub(clientHeight, 40);
    // Integer division truncates toward zero, so -1 and -2 give 0, which stays 0.
    layout.gap = Sub(Sub(Sub(clientWidth, widths.button), widths.orderList), widths.checkBox) / 3;
    if (layout.gap < 0) layout.gap = 1;
    layout.buttonLeft = layout.gap / 2;
    layout.orderListLeft = Add(Add(layout.buttonLeft, widths.button), layout.gap);
    layout.checkBoxLeft = Add(Add(layout.orderListLeft, widths.orderList), layout.gap);
    return layout;
}

}  // namespace vemtra
