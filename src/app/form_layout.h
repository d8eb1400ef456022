// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's layout rule on resizing, as plain integer arithmetic so that it can be checked
// for any client size, negative results included.
namespace vemtra {

struct BottomRowWidths {
    int button;     // calc_btn
    int orderList;  // OrderComboBox1
    int checkBox;   // ME_CheckBox
};

struct FormLayout {
    int groupWidth;   // may be negative on a tiny client area
    int groupHeight;  // may be negative on a tiny client area
    int rowTop;       // top of all three bottom controls
    int gap;
    int buttonLeft;
    int orderListLeft;
    int checkBoxLeft;
};

// Sums and differences are overflow-checked: an overflow throws "Integer overflow".
FormLayout ComputeFormLayout(int clientWidth, int clientHeight, int groupLeft, int groupTop,
                             BottomRowWidths widths);

}  // namespace vemtra
