#include "app/qt_page_canvas.h"

#include <QColor>
#include <QFontMetrics>
#include <QPrinter>
#include <QString>
#include <cmath>

#include "app/qt_text.h"
#include "core/platform_error.h"

namespace vemtra {

namespace {

constexpr const char* kPrintingInProgress = "Printing in progress";
constexpr const char* kPrinterNotValid = "Printer selected is not valid";
constexpr const char* kPrintFace = "Courier new";
constexpr int kPrintPoints = 12;
constexpr int kPointsPerInch = 72;

// One job at a time for the whole program, whichever printer it goes to.
bool jobRunning = false;

}  // namespace

QtPageCanvas::~QtPageCanvas() {
    if (ownsJob_) EndJob();
}

void QtPageCanvas::BeginJob() {
    if (jobRunning) throw PlatformError(kPrintingInProgress);
    if (!painter_.begin(&printer_)) throw PlatformError(kPrinterNotValid);
    jobRunning = ownsJob_ = true;
    TakeMetrics();
}

void QtPageCanvas::NewPage() {
    printer_.newPage();
}

void QtPageCanvas::EndJob() {
    if (!ownsJob_) return;
    painter_.end();
    jobRunning = ownsJob_ = false;
}

void QtPageCanvas::SetFont(const QFont& paneFont, const QColor& textColor) {
    QFont font = paneFont;
    font.setFamily(QString::fromLatin1(kPrintFace));
    // Points to device pixels at the printer's vertical resolution, rounded once.
    font.setPixelSize(static_cast<int>(
        std::lround(static_cast<double>(kPrintPoints) * printer_.logicalDpiY() / kPointsPerInch)));
    painter_.setFont(font);
    painter_.setPen(textColor);
    TakeMetrics();
}

void QtPageCanvas::TakeMetrics() {
    const QFontMetrics metrics(painter_.font(), painter_.device());
    metrics_.emplace(painter_.font(), painter_.device());
    ascent_ = metrics_->ascent();
    height_ = metrics.height();
    averageWidth_ = metrics.averageCharWidth();
}

// The advance is fractional in device units, so a run is measured whole and rounded once.
int QtPageCanvas::TextWidth(TextView text) {
    return static_cast<int>(std::lround(metrics_->horizontalAdvance(QStringOf(text))));
}

void QtPageCanvas::DrawText(int x, int y, TextView text) {
    painter_.drawText(QPointF(x, y + ascent_), QStringOf(text));
}

int QtPageCanvas::PrintableWidth() {
    return printer_.width();
}

int QtPageCanvas::PrintableHeight() {
    return printer_.height();
}

}  // namespace vemtra
