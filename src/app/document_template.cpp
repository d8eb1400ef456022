// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/document_template.h"

namespace vemtra {
namespace {

// The long time format with its time zone fields ("t" outside quoted text) taken out, and
// minutes and seconds always of two digits.
QString LongTimeWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == 't') continue;
        result += c;
        const bool single =
            (i == 0 || format[i - 1] != c) && (i + 1 == format.size() || format[i + 1] != c);
        if (!quoted && single && (c == 'm' || c == 's')) result += c;
    }
    result = result.trimmed();
    while (result.contains("  ")) result.replace("  ", " ");
    return result;
}

}  // namespace

QString TemplateDateTime(const QDateTime& now, const QLocale& locale) {
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QTime time = now.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;
    return date + ' ' + locale.toString(time, LongTimeWithoutZone(locale));
}

QStringList NewDocumentTemplate(const QDateTime& now, const QLocale& locale) {
    return {
        "; Probe to calibrate   : ",
        "; Sensor to calibrate  : ",
        "; Date of calibration  : " + TemplateDateTime(now, locale),
        ";  ",
        ";  Rawdata    Reference",
    };
}

}  // namespace vemtra
