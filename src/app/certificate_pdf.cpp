// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/certificate_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/fit_details/fit_charts.h"
#include "core/certificate/certificate_layout.h"
#include "core/platform_error.h"

namespace vemtra {
namespace {

using Kind = CertificateLineKind;

constexpr int kPdfResolution = 300;  // dots per inch of the PDF's layout

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QFont Mono(qreal points, bool bold = false) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont Sans(qreal points, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The residual chart into rect, laid out in screen-like units and scaled to the page.
void DrawChart(QPainter& painter, const FitPlotData& plot, const QRectF& rect, int resolution) {
    // Laid out a quarter larger than the screen would, so that the vertical axis's title with
    // its unit fits beside the chart's short height; drawn back to rect.
    const qreal scale = resolution / 96.0 / 1.25;
    auto chart = MakeResidualChart(plot);
    QGraphicsScene scene;
    LayOutChart(*chart, scene, QSizeF(rect.width() / scale, rect.height() / scale));
    scene.render(&painter, rect, scene.sceneRect(), Qt::IgnoreAspectRatio);
    scene.removeItem(chart.get());
}

}  // namespace

void SetCertificatePageLayout(QPagedPaintDevice& device) {
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter);
}

void PaintCertificate(QPagedPaintDevice& device, const Certificate& certificate,
                      const FitPlotData& plot, const std::string& jsonSha256) {
    SetCertificatePageLayout(device);
    // The device's own resolution: the PDF writer's, or the printer's.
    const int resolution = device.logicalDpiY();
    const QRectF page = device.pageLayout().paintRectPixels(resolution);
    const QFont body = Mono(8.5);
    const QFontMetricsF metrics(body, &device);
    const qreal line = metrics.lineSpacing();
    const QFont headerFont = Sans(8);
    const QFontMetricsF headerMetrics(headerFont, &device);
    const qreal headerHeight = headerMetrics.lineSpacing() * 2.2;
    const qreal footerHeight = headerMetrics.lineSpacing() * 1.8;
    const int columns =
        static_cast<int>(page.width() / metrics.horizontalAdvance(QLatin1Char('M')));
    const int linesPerPage = static_cast<int>((page.height() - headerHeight - footerHeight) / line);

    const auto pages =
        PlaceOnPages(CertificateLines(certificate, columns, jsonSha256), linesPerPage);
    // A table wider than the page is set smaller, all its rows alike so its columns align.
    std::map<int, qreal> tableSize;
    for (const auto& placed : pages)
        for (const CertificateLine& l : placed) {
            if (l.kind != Kind::Table) continue;
            const qreal width =
                QFontMetricsF(Mono(8.5, true), &device).horizontalAdvance(Q(l.text));
            const qreal size = width > page.width() ? 8.5 * 0.98 * page.width() / width : 8.5;
            const auto [it, added] = tableSize.emplace(l.table, size);
            if (!added) it->second = std::min(it->second, size);
        }
    QPainter painter;
    if (!painter.begin(&device)) throw PlatformError("Cannot draw the certificate's pages");
    const int count = static_cast<int>(pages.size());
    for (int p = 0; p < count; ++p) {
        if (p > 0) device.newPage();
        // Every page: the laboratory and the number with "page i of n" above a rule, the
        // laboratory's name below.
        painter.setPen(Qt::black);
        painter.setFont(headerFont);
        const QRectF top(0, 0, page.width(), headerMetrics.lineSpacing());
        painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, Q(certificate.lab.name));
        painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter,
                         Q(PageHeader(certificate, p + 1, count)));
        const qreal rule = headerMetrics.lineSpacing() * 1.3;
        painter.drawLine(QPointF(0, rule), QPointF(page.width(), rule));
        const qreal bottom = page.height() - headerMetrics.lineSpacing();
        painter.drawLine(QPointF(0, bottom - headerMetrics.lineSpacing() * 0.4),
                         QPointF(page.width(), bottom - headerMetrics.lineSpacing() * 0.4));
        painter.drawText(QRectF(0, bottom, page.width(), headerMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         Q(certificate.number + " - page " + std::to_string(p + 1) + " of " +
                           std::to_string(count)));

        qreal y = headerHeight;
        for (const CertificateLine& l : pages[p]) {
            const qreal height = l.height() * line;
            const QRectF rect(0, y, page.width(), height);
            switch (l.kind) {
                case Kind::Title:
                    painter.setFont(Sans(16, true));
                    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, Q(l.text));
                    break;
                case Kind::Heading:
                    painter.setFont(Mono(8.5, true));
                    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, Q(l.text));
                    break;
                case Kind::End:
                    painter.setFont(Mono(8.5, true));
                    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter,
                                     Q("- " + l.text + " -"));
                    break;
                case Kind::Chart:
                    DrawChart(painter, plot, rect, resolution);
                    break;
                case Kind::Blank:
                    break;
                case Kind::Text:
                    painter.setFont(body);
                    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, Q(l.text));
                    break;
                case Kind::Table:
                    painter.setFont(Mono(tableSize.at(l.table), l.header));
                    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                                     Q(l.text));
                    break;
            }
            y += height;
        }
    }
    if (!painter.end()) throw PlatformError("Cannot draw the certificate's pages");
}

QByteArray CertificatePdf(const Certificate& certificate, const FitPlotData& plot,
                          const std::string& jsonSha256) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setResolution(kPdfResolution);
    writer.setTitle(Q("Calibration certificate " + certificate.number));
    writer.setCreator(Q(certificate.software));
    try {
        PaintCertificate(writer, certificate, plot, jsonSha256);
    } catch (const PlatformError&) {
        throw PlatformError("Cannot produce the certificate's PDF");
    }
    return bytes;
}

}  // namespace vemtra
