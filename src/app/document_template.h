// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five comment lines a new document starts with.
#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace vemtra {

// The locale's short date, a blank and its long time without time zone; date alone at
// 00:00:00.
QString TemplateDateTime(const QDateTime& now, const QLocale& locale);

QStringList NewDocumentTemplate(const QDateTime& now, const QLocale& locale);

}  // namespace vemtra
