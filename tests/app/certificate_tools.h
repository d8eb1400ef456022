// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the certificate tests share: an input with the template's comment lines, the shipped
// examples, and the PDF read back with poppler's tools.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vemtra::testing {

inline QString Tool(const QString& program, const QStringList& args) {
    QProcess tool;
    tool.start(program, args);
    EXPECT_TRUE(tool.waitForFinished(60000));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

inline int PageCount(const QString& pdf) {
    const QRegularExpressionMatch match =
        QRegularExpression("Pages:\\s+(\\d+)").match(Tool("pdfinfo", {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

inline QString PageText(const QString& pdf, int page) {
    return Tool("pdftotext",
                {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

inline QString Examples(const QString& name) {
    return QStringLiteral(VEMTRA_EXAMPLES "/") + name;
}

// A probe of points points with the template's lines, its date readable.
inline QByteArray Probe(int points, const QByteArray& serial = "SN-1") {
    QByteArray text =
        "; Probe to calibrate   : Bath probe B7\r\n"
        "; Sensor to calibrate  : Pt100 A\r\n"
        "; Date of calibration  : 14.12.2026 09:41:07\r\n"
        "; Serial number : " +
        serial + "\r\n;  \r\n;  Rawdata    Reference\r\n";
    for (int i = 0; i < points; ++i)
        text += QByteArray::number(1000 * i) + " " +
                QByteArray::number(-20 + 0.01 * i + 2e-6 * i * i + (i % 3 - 1) * 0.003, 'f', 4) +
                "\r\n";
    return text;
}

}  // namespace vemtra::testing
