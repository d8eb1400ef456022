// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_export.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include "app/dialogs.h"
#include "app/fit_charts.h"
#include "core/document_file.h"
#include "core/escaped_text.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";

// Curve in the upper half of area, residuals in the lower.
void PaintBoth(const FitPlotData& data, QPainter& painter, const QRectF& area) {
    const qreal half = area.height() / 2;
    auto curve = MakeCurveChart(data);
    RenderChart(*curve, painter, QRectF(area.left(), area.top(), area.width(), half));
    auto residuals = MakeResidualChart(data);
    RenderChart(*residuals, painter, QRectF(area.left(), area.top() + half, area.width(), half));
}

QSize PictureSize() {
    return {kExportChartSize.width(), 2 * kExportChartSize.height()};
}

}  // namespace

std::optional<PlotFormat> PlotFormatOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "png") return PlotFormat::Png;
    if (suffix == "svg") return PlotFormat::Svg;
    if (suffix == "pdf") return PlotFormat::Pdf;
    return std::nullopt;
}

QByteArray PlotBytes(const FitPlotData& data, PlotFormat format) {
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
                PaintBoth(data, painter, QRectF(QPointF(0, 0), size));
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
            PaintBoth(data, painter, QRectF(QPointF(0, 0), size));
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
            PaintBoth(data, painter, QRectF(QPointF(0, 0), page.size()));
            break;
        }
    }
    return bytes;
}

void ExportPlots(const FitPlotData& data, const QString& fileName) {
    ExportPlots(data, QFile::encodeName(fileName).toStdString(), WriteRules{});
}

void ExportPlots(const FitPlotData& data, const std::string& path, const WriteRules& rules) {
    // The extension is read from the bytes themselves: they need not be text.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string extension = name.substr(std::min(name.rfind('.'), name.size()));
    const std::optional<PlotFormat> format = PlotFormatOf(
        QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())));
    if (!format) {
        throw PlatformError("Cannot save plots as " + EscapeControls(name) +
                            ": the name must end in .png, .svg or .pdf");
    }
    const QByteArray bytes = PlotBytes(data, *format);
    WriteFileSafely(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), rules);
}

void PrintDetails(const FitPlotData& data, const std::vector<std::string>& evidenceLines,
                  Dialogs& dialogs) {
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
    PaintBoth(data, painter, QRectF(0, 0, page.width() / scale, page.height() / scale));
    painter.restore();
    if (!evidenceLines.empty()) {
        printer.newPage();
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(9);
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
