// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The group box that holds the editor, the splitter bar and the results pane side by side:
// the editor keeps its width at the inner area's left edge, the 10 pixel bar follows it and
// the results pane fills the rest. Dragging the bar sets the editor's width live.
#include <QGroupBox>
#include <QWidget>

namespace vemtra {

class PaneBox;

// The bar between the panes: black, beveled, a horizontal split cursor; it reports drags.
class SplitterBar : public QWidget {
    Q_OBJECT
  public:
    explicit SplitterBar(QWidget* parent);

  signals:
    // The editor width the mouse asks for (not yet limited).
    void Dragged(int editorWidth);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int grabOffset_ = -1;  // mouse x within the bar while dragging, -1 otherwise
};

class PaneBox : public QGroupBox {
    Q_OBJECT
  public:
    static constexpr int kSplitterWidth = 10;
    static constexpr int kMinimumPane = 20;

    explicit PaneBox(QWidget* parent);

    // Takes the three controls as children, stacked from the inner area's left edge.
    void Adopt(QWidget* editor, SplitterBar* splitter, QWidget* results);
    // Gives the editor its width and lets the results pane fill the rest from now on.
    void ArrangePanes(int editorWidth);
    // What a drag does: at most the box's width less 30, and closed at 20 or less.
    void DragEditorTo(int editorWidth);

    int EditorWidth() const { return editorWidth_; }
    // The area inside the frame and below the caption, where the panes lie.
    QRect InnerArea() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Relayout();

    QWidget* editor_ = nullptr;
    SplitterBar* splitter_ = nullptr;
    QWidget* results_ = nullptr;
    int editorWidth_ = 0;
    bool arranged_ = false;
};

}  // namespace vemtra
