// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details/fit_export.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>
#include <algorithm>

#include "app/dialogs.h"
#include "app/fit_details/fit_charts.h"
#include "core/c_header.h"
#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";

// The caption in a strip along the top of area; the strip's height.
qreal PaintCaption(const QString& caption, QPainter& painter, const QRectF& area) {
    if (caption.isEmpty()) return 0;
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const qreal height = QFontMetricsF(font).height() * 1.6;
    painter.drawText(QRectF(area.left(), area.top(), area.width(), height), Qt::AlignCenter,
                     caption);
    painter.restore();
    return height;
}

// The caption, then the curve in the upper half of the rest of area and the residuals in the
// lower, both plot areas spanning the same columns so one raw reading is one x on the page.
void PaintBoth(const FitPlotData& data, const QString& caption, QPainter& painter,
               const QRectF& area) {
    const qreal top = area.top() + PaintCaption(caption, painter, area);
    const qreal half = (area.bottom() - top) / 2;
    const QRectF upper(area.left(), top, area.width(), half);
    const QRectF lower(area.left(), top + half, area.width(), half);
    auto curve = MakeCurveChart(data);
    auto residuals = MakeResidualChart(data);
    QGraphicsScene curveScene, residualScene;
    LayOutChart(*curve, curveScene, upper.size());
    LayOutChart(*residuals, residualScene, lower.size());
    AlignPlotAreas(*curve, *residuals);
    curveScene.render(&painter, upper, curveScene.sceneRect(), Qt::IgnoreAspectRatio);
    residualScene.render(&painter, lower, residualScene.sceneRect(), Qt::IgnoreAspectRatio);
    curveScene.removeItem(curve.get());
    residualScene.removeItem(residuals.get());
}

QSize PictureSize() {
    return {kExportChartSize.width(), 2 * kExportChartSize.height()};
}

}  // namespace

QString PictureCaption(const QString& inputPath, int order) {
    const QString name =
        inputPath.isEmpty() ? QStringLiteral("text not saved") : QFileInfo(inputPath).fileName();
    const QString date = QString::fromStdString(GeneratedTime().substr(0, 10));
    return QStringLiteral("%1 \u2013 order %2 \u2013 %3").arg(name).arg(order).arg(date);
}

std::optional<PlotFormat> PlotFormatOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "png") return PlotFormat::Png;
    if (suffix == "svg") return PlotFormat::Svg;
    if (suffix == "pdf") return PlotFormat::Pdf;
    return std::nullopt;
}

QByteArray PlotBytes(const FitPlotData& data, PlotFormat format, const QString& caption) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = PictureSize();
    switch (format) {
        case PlotFormat::Png: {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                PaintBoth(data, caption, painter, QRectF(QPointF(0, 0), size));
            }
            if (!image.save(&buffer, "PNG")) throw PlatformError("Cannot produce the PNG picture");
            break;
        }
        case PlotFormat::Svg: {
            QSvgGenerator generator;
            generator.setOutputDevice(&buffer);
            generator.setSize(size);
            generator.setViewBox(QRect(QPoint(0, 0), size));
            generator.setTitle("Vemtra fit plots");
            generator.setDescription("Calibration curve and residuals");
            QPainter painter(&generator);
            PaintBoth(data, caption, painter, QRectF(QPointF(0, 0), size));
            break;
        }
        case PlotFormat::Pdf: {
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
            writer.setResolution(96);
            writer.setTitle("Vemtra fit plots");
            writer.setCreator("Vemtra");
            QPainter painter(&writer);
            const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
            PaintBoth(data, caption, painter, QRectF(QPointF(0, 0), page.size()));
            break;
        }
    }
    return bytes;
}

void ExportPlots(const FitPlotData& data, const QString& fileName, const QString& caption) {
    ExportPlots(data, QFile::encodeName(fileName).toStdString(), caption, WriteRules{});
}

void ExportPlots(const FitPlotData& data, const std::string& path, const QString& caption,
                 const WriteRules& rules) {
    // The extension is read from the bytes themselves: they need not be text.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string extension = name.substr(std::min(name.rfind('.'), name.size()));
    const std::optional<PlotFormat> format = PlotFormatOf(
        QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())));
    if (!format) {
        throw PlatformError("Cannot save plots as " + EscapeControls(name) +
                            ": the name must end in .png, .svg or .pdf");
    }
    const QByteArray bytes = PlotBytes(data, *format, caption);
    WriteFileSafely(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), rules);
}

void PrintDetails(const FitPlotData& data, const QString& caption,
                  const std::vector<std::string>& evidenceLines, Dialogs& dialogs) {
    if (!dialogs.HasDefaultPrinter()) throw PlatformError(kNoDefaultPrinter);
    QPrinter printer(QPrinter::HighResolution);
    if (!dialogs.RunPrintDialog(printer)) return;
    printer.setDocName("Vemtra fit details");
    QPainter painter;
    if (!painter.begin(&printer)) throw PlatformError("Printer selected is not valid");
    // Charts are laid out in screen-like units, then scaled to the page.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal scale = printer.resolution() / 96.0;
    painter.save();
    painter.scale(scale, scale);
    PaintBoth(data, caption, painter, QRectF(0, 0, page.width() / scale, page.height() / scale));
    painter.restore();
    if (!evidenceLines.empty()) {
        printer.newPage();
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(9);
        // The point table is wider than 9 points allow on A4: the widest line sets the size.
        const QFontMetricsF nine(font, &printer);
        qreal widest = 0;
        for (const std::string& line : evidenceLines)
            widest = std::max(widest, nine.horizontalAdvance(QString::fromStdString(line)));
        if (widest > page.width()) font.setPointSizeF(9 * page.width() / widest);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &printer);
        qreal y = metrics.ascent();
        for (const std::string& line : evidenceLines) {
            if (y > page.height()) {
                printer.newPage();
                y = metrics.ascent();
            }
            painter.drawText(QPointF(0, y), QString::fromStdString(line));
            y += metrics.lineSpacing();
        }
    }
    painter.end();
}

}  // namespace vemtra
