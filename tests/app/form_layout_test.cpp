// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_layout.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <climits>

#include "app/pane_box.h"
#include "core/platform_error.h"
#include "form_fixture.h"

namespace vemtra {
namespace {

// Widths of the button, the order list and the check box, 373 together; the window test expects
// the same three on the real widgets.
constexpr BottomRowWidths kDesign{75, 169, 129};

struct LayoutCase {
    int width, height;
    FormLayout expected;
};

TEST(FormLayoutRule, GivesTheWorkedCases) {
    // The rows fit gap = (width - 373) / 3, truncated toward zero, with a negative quotient giving
    // 1. Width 549 gives 176 / 3 = 58, the button at 58 / 2 = 29, the list at 29 + 75 + 58 = 162
    // and the check box at 162 + 169 + 58 = 389. Width 371 truncates to 0, while 370 gives -1 and
    // so 1. The group box takes width - 44 and height - 60 without a lower limit, hence the
    // negative sizes.
    const LayoutCase cases[] = {
        {549, 366, {505, 306, 326, 58, 29, 162, 389}},
        {1000, 366, {956, 306, 326, 209, 104, 388, 766}},
        {376, 366, {332, 306, 326, 1, 0, 76, 246}},
        {375, 366, {331, 306, 326, 0, 0, 75, 244}},
        {373, 366, {329, 306, 326, 0, 0, 75, 244}},
        {372, 366, {328, 306, 326, 0, 0, 75, 244}},
        {371, 366, {327, 306, 326, 0, 0, 75, 244}},
        {370, 366, {326, 306, 326, 1, 0, 76, 246}},
        {100, 366, {56, 306, 326, 1, 0, 76, 246}},
        {549, 50, {505, -10, 10, 58, 29, 162, 389}},
        {10, 10, {-34, -50, -30, 1, 0, 76, 246}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const FormLayout l = ComputeFormLayout(c.width, c.height, 24, 0, kDesign);
        const FormLayout& e = c.expected;
        EXPECT_EQ(l.groupWidth, e.groupWidth);
        EXPECT_EQ(l.groupHeight, e.groupHeight);
        EXPECT_EQ(l.rowTop, e.rowTop);
        EXPECT_EQ(l.gap, e.gap);
        EXPECT_EQ(l.buttonLeft, e.buttonLeft);
        EXPECT_EQ(l.orderListLeft, e.orderListLeft);
        EXPECT_EQ(l.checkBoxLeft, e.checkBoxLeft);
    }
}

TEST(FormLayoutRule, ReportsIntegerOverflow) {
    try {
        // Five above INT_MIN, so taking the 44 of margins away leaves the int range; the rule must
        // throw instead of wrapping round.
        ComputeFormLayout(INT_MIN + 5, 366, 24, 0, kDesign);
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "Integer overflow");
    }
}

using WindowLayout = testing::FormTest;

// The rule on the real window: resizing moves the bottom row and the group box, the group box
// keeps its left and top, the editor keeps its width and the results pane takes the change.
TEST_F(WindowLayout, FollowsTheClientAreaOnResize) {
    TCalib_Form& form = Start();
    const QSize client = form.centralWidget()->size();
    EXPECT_EQ(client, QSize(549, 366));
    // Coming back to the first size shows that positions depend on the size alone, not on the
    // resize before.
    for (const QSize size : {QSize(549, 366), QSize(1000, 500), QSize(549, 366)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << " x " << size.height());
        // The menu bar takes its height out of the window, so it is added to leave the central
        // widget exactly this size.
        form.resize(size.width(), size.height() + form.MainMenu1->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(form.centralWidget()->size(), size);
        const FormLayout l = ComputeFormLayout(size.width(), size.height(), 24, 0, kDesign);
        EXPECT_EQ(form.GroupBox1->geometry(), QRect(24, 0, l.groupWidth, l.groupHeight));
        EXPECT_EQ(form.calc_btn->geometry(), QRect(l.buttonLeft, l.rowTop, 75, 25));
        EXPECT_EQ(form.OrderComboBox1->geometry(), QRect(l.orderListLeft, l.rowTop, 169, 24));
        EXPECT_EQ(form.ME_CheckBox->geometry(), QRect(l.checkBoxLeft, l.rowTop, 129, 17));

        const QRect inner = form.GroupBox1->InnerArea();
        EXPECT_EQ(form.rawdataMemo->geometry(),
                  QRect(inner.left(), inner.top(), 200, inner.height()));
        EXPECT_EQ(form.Splitter1->geometry(),
                  QRect(inner.left() + 200, inner.top(), 10, inner.height()));
        EXPECT_EQ(form.Memo_out->geometry(),
                  QRect(inner.left() + 210, inner.top(), inner.width() - 210, inner.height()));
    }
    EXPECT_EQ(form.GroupBox1->InnerArea().topLeft(),
              QPoint(2, 2 + QFontMetrics(form.GroupBox1->font()).height()));
}

// buttons is the state after the event, so a release passes Qt::NoButton. sendEvent delivers
// before it returns, so callers can check geometry straight away.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, {});
    QCoreApplication::sendEvent(widget, &event);
}

// Dragging the splitter: live, limited to the box's width less 30, closed at 20 or less and
// open again after that.
TEST_F(WindowLayout, SplitterDragSetsTheEditorWidth) {
    TCalib_Form& form = Start();
    const int boxWidth = form.GroupBox1->width();
    const struct {
        // Each drag starts from the width the last one left, so 120 also reopens a closed editor.
        // At the starting size 600 is cut to 505 - 30 = 475.
        int asked, width;
    } drags[] = {{150, 150}, {21, 21}, {20, 0}, {5, 0}, {120, 120}, {600, boxWidth - 30}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.asked);
        const QPoint grab(4, 50);
        Mouse(form.Splitter1, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        // Where the grabbed point must go for the editor to become d.asked wide.
        const QPoint inBox(form.GroupBox1->InnerArea().left() + d.asked + grab.x(),
                           form.Splitter1->y() + grab.y());
        // Relative to where the splitter stands now: in the first drag it stands at 200, so asking
        // for 150 gives x = 150 + 4 - 200 = -46.
        const QPoint at = form.Splitter1->mapFromParent(inBox);
        Mouse(form.Splitter1, QEvent::MouseMove, at, Qt::LeftButton);
        // Live: the panes follow before the button is released.
        EXPECT_EQ(form.rawdataMemo->width(), d.width);
        // Mapped afresh because the move has shifted the splitter; the earlier local point would
        // now mean a different place in the box.
        Mouse(form.Splitter1, QEvent::MouseButtonRelease, form.Splitter1->mapFromParent(inBox),
              Qt::NoButton);
        EXPECT_EQ(form.Splitter1->x(), form.GroupBox1->InnerArea().left() + d.width);
        EXPECT_EQ(form.Memo_out->x(), form.Splitter1->x() + 10);
    }
    EXPECT_EQ(form.Splitter1->cursor().shape(), Qt::SplitHCursor);
}

}  // namespace
}  // namespace vemtra
