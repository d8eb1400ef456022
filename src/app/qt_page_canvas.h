// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text output's page canvas on a QPrinter: origin at the printable area's top-left, no
// margin added, sizes in the printer's device units.
#include <QFont>
#include <QPainter>
#include <optional>

#include "core/text_output.h"

class QColor;
class QPrinter;

namespace vemtra {

class QtPageCanvas : public PageCanvas {
  public:
    explicit QtPageCanvas(QPrinter& printer) : printer_(printer) {}
    // A job that an error abandoned is ended here, so that the next Print can run.
    ~QtPageCanvas() override;
    QtPageCanvas(const QtPageCanvas&) = delete;
    QtPageCanvas& operator=(const QtPageCanvas&) = delete;

    // Takes over the whole font and text colour of the results pane, then sets the face
    // "Courier new" at 12 points in the printer's vertical resolution. Needs a begun job.
    void SetFont(const QFont& paneFont, const QColor& textColor);
    QFont Font() const { return painter_.font(); }

    // Throws PlatformError "Printing in progress" while a job of this program runs,
    // "Printer selected is not valid" when the printer cannot be drawn on.
    void BeginJob() override;
    void NewPage() override;
    void EndJob() override;

    int TextWidth(TextView text) override;
    void DrawText(int x, int y, TextView text) override;
    int CharacterHeight() override { return height_; }
    int AverageCharacterWidth() override { return averageWidth_; }
    int PrintableWidth() override;
    int PrintableHeight() override;

  private:
    void TakeMetrics();

    QPrinter& printer_;
    QPainter painter_;
    bool ownsJob_ = false;
    qreal ascent_ = 0;
    int height_ = 0;
    int averageWidth_ = 0;
    std::optional<QFontMetricsF> metrics_;
};

}  // namespace vemtra
