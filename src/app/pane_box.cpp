// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pane_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vemtra {

// Lays an editor, a draggable bar and a results pane side by side in a group box. A left-button
// drag on the bar emits the editor width the mouse asks for; the box limits it, stores it and lays
// the panes out again, as it also does on every resize. Adopt must come first, and the results
// pane is only positioned once ArrangePanes has run.
SplitterBar::SplitterBar(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SplitterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The bevel: a light edge on the left, a dark one on the right.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    grabOffset_ = event->position().toPoint().x();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (grabOffset_ < 0) return;
    // The cast holds only while the bar's parent is a PaneBox, which Adopt sees to.
    const auto* box = static_cast<PaneBox*>(parentWidget());
    const int mouseInBox = mapToParent(event->position().toPoint()).x();
    // Taking off the grab offset keeps the bar from jumping to the mouse: x 215 in the box,
    // grabbed at 5, inner left 2, asks for 208.
    emit Dragged(mouseInBox - grabOffset_ - box->InnerArea().left());
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) grabOffset_ = -1;
}

PaneBox::PaneBox(QWidget* parent) : QGroupBox(parent) {}

void PaneBox::Adopt(QWidget* editor, SplitterBar* splitter, QWidget* results) {
    editor_ = editor;
    splitter_ = splitter;
    results_ = results;
    for (QWidget* child : {editor, static_cast<QWidget*>(splitter), results}) {
        child->setParent(this);
        child->show();
    }
    editorWidth_ = editor->width();
    connect(splitter, &SplitterBar::Dragged, this, &PaneBox::DragEditorTo);
    Relayout();
}

void PaneBox::ArrangePanes(int editorWidth) {
    editorWidth_ = editorWidth;
    arranged_ = true;
    Relayout();
}

void PaneBox::DragEditorTo(int editorWidth) {
    // In a box 400 wide the limit is 370. The limit comes first, so a very narrow box closes the
    // editor: 20 gives 0, 21 stays.
    editorWidth = std::min(editorWidth, width() - kSplitterWidth - kMinimumPane);
    if (editorWidth <= kMinimumPane) editorWidth = 0;
    if (editorWidth == editorWidth_) return;
    editorWidth_ = editorWidth;
    Relayout();
}

QRect PaneBox::InnerArea() const {
    const int caption = QFontMetrics(font()).height();
    return QRect(2, 2 + caption, std::max(0, width() - 4), std::max(0, height() - 4 - caption));
}

void PaneBox::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Relayout();
}

void PaneBox::Relayout() {
    // A resize can arrive before Adopt has set the children.
    if (editor_ == nullptr) return;
    const QRect inner = InnerArea();
    editor_->setGeometry(inner.left(), inner.top(), editorWidth_, inner.height());
    const int splitterWidth = arranged_ ? kSplitterWidth : splitter_->width();
    splitter_->setGeometry(inner.left() + editorWidth_, inner.top(), splitterWidth, inner.height());
    if (!arranged_) return;
    const int resultsLeft = inner.left() + editorWidth_ + kSplitterWidth;
    // QRect::right() is left + width - 1, hence the + 1.
    results_->setGeometry(resultsLeft, inner.top(), std::max(0, inner.right() + 1 - resultsLeft),
                          inner.height());
}

}  // namespace vemtra
