// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/document_template.h"

#include <gtest/gtest.h>

#include "form_fixture.h"

namespace vemtra {
namespace {

// Line 3's date and time in the user's locale: short date, long time without time zone,
// minutes and seconds of two digits, no time at 00:00:00.
TEST(DocumentTemplate, WritesDateAndTimeInTheLocalesForms) {
    const QDate date(2021, 3, 14);
    const struct {
        const char* locale;
        QTime time;
        QString expected;
    } cases[] = {
        {"en_US", QTime(15, 4, 5), "3/14/21 3:04:05 PM"},
        {"en_US", QTime(0, 0, 1), "3/14/21 12:00:01 AM"},
        {"en_US", QTime(0, 0, 0), "3/14/21"},
        {"de_DE", QTime(15, 4, 5), "14.03.21 15:04:05"},
        {"de_DE", QTime(0, 0, 0), "14.03.21"},
        {"zh_CN", QTime(9, 5, 7), "2021/3/14 09:05:07"},
        {"ko_KR", QTime(15, 4, 5), QString::fromUtf8("21. 3. 14. 오후 3시 04분 05초")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(TemplateDateTime(QDateTime(date, c.time), QLocale(c.locale)), c.expected);
    }
    const QStringList lines = NewDocumentTemplate(QDateTime(date, QTime(0, 0)), QLocale("de_DE"));
    EXPECT_EQ(lines,
              QStringList({"; Probe to calibrate   : ", "; Sensor to calibrate  : ",
                           "; Date of calibration  : 14.03.21", ";  ", ";  Rawdata    Reference"}));
}

}  // namespace
}  // namespace vemtra
