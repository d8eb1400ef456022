// SPDX-License-Identifier: GPL-3.0-or-later
// "calculate" on the window: every reference case, started with its file on the command line
// as a user would, gives the expected report in Memo_out and the expected boxes.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>

#include "form_fixture.h"

namespace vemtra {
namespace {

using testing::Fixture;
using testing::ReadBytes;

struct ReferenceCase {
    QString file;
    int order;  // 0: the default item
    bool offset;
};

std::vector<ReferenceCase> ReferenceCases() {
    std::vector<ReferenceCase> cases;
    const QList<QByteArray> rows = ReadBytes(Fixture("conformance/cases.tsv")).split('\n');
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> fields = rows[i].trimmed().split('\t');
        if (fields.size() != 3) continue;
        cases.push_back({QString::fromLatin1(fields[0]), fields[1] == "-" ? 0 : fields[1].toInt(),
                         fields[2] == "1"});
    }
    return cases;
}

// The results pane as the results file holds it: every line followed by CR LF.
QByteArray PaneBytes(const QPlainTextEdit& pane) {
    QByteArray bytes;
    if (pane.document()->isEmpty()) return bytes;
    for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next())
        bytes += b.text().toLatin1() + "\r\n";
    return bytes;
}

using Calculate = testing::FormTest;

TEST_F(Calculate, GivesTheReferenceReportsAndBoxes) {
    const std::vector<ReferenceCase> cases = ReferenceCases();
    ASSERT_GE(cases.size(), 20u);
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialogs_.boxes.clear();
        TCalib_Form& form = Start({Fixture("conformance/" + c.file)});
        const QString name = QFileInfo(c.file).fileName().section('.', 0, 0);
        const QString expected = Fixture("conformance/expected/" + name);
        const bool opened = dialogs_.boxes.isEmpty();
        if (opened) {
            if (c.order > 0) form.OrderComboBox1->setCurrentIndex(c.order - 1);
            form.ME_CheckBox->setChecked(c.offset);
            form.calc_btn->click();
        }
        EXPECT_EQ(PaneBytes(*form.Memo_out), ReadBytes(expected + ".out"));
        QStringList shown;
        for (const QString& box : dialogs_.boxes) shown << box.section(": ", 1);
        const QString err = QString::fromLatin1(ReadBytes(expected + ".err"));
        EXPECT_EQ(shown, err.split('\n', Qt::SkipEmptyParts));
        const int rc = ReadBytes(expected + ".rc").trimmed().toInt();
        EXPECT_EQ(form.Results1->menuAction()->isEnabled(), rc == 0);
        if (rc < 2) {
            EXPECT_EQ(form.Memo_out->lineWrapMode(),
                      rc == 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        }
        form_.reset();
    }
}

// Two runs leave two reports, one below the other; an input error then leaves the error line
// alone, wrapped, with the vertical bar only.
TEST_F(Calculate, AppendsReportsAndReplacesThemByTheErrorLine) {
    TCalib_Form& form = Start({Fixture("conformance/cases/c005.CID")});
    form.calc_btn->click();
    const QByteArray one = PaneBytes(*form.Memo_out);
    form.calc_btn->click();
    EXPECT_EQ(PaneBytes(*form.Memo_out), one + one);
    EXPECT_EQ(form.Memo_out->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    Type("\n12.5\n");
    form.calc_btn->click();
    EXPECT_EQ(dialogs_.boxes, QStringList({"Message: ERROR in line #9: <12.5>"}));
    EXPECT_EQ(PaneBytes(*form.Memo_out),
              "At least one error occurred at data input, re-edit data or remove line !\r\n");
    EXPECT_EQ(form.Memo_out->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form.Memo_out->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(form.Results1->menuAction()->isEnabled());  // left as it was
}

// The run's lines go into the pane in one edit per call, below what it holds.
TEST_F(Calculate, AppendsLinesInOneEdit) {
    TCalib_Form& form = Start();
    int edits = 0;
    QObject::connect(form.Memo_out->document(), &QTextDocument::contentsChange,
                     [&edits] { ++edits; });
    form.AppendResultLines({u"first", u"", u" third"});
    form.AppendResultLines({u"fourth"});
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(PaneBytes(*form.Memo_out), "first\r\n\r\n third\r\nfourth\r\n");
}

// The run reads the editor's lines: the empty line after a final break is no line, a line is
// read up to 4096 characters, and 8-bit characters arrive unchanged.
TEST_F(Calculate, ReadsEditorLines) {
    TCalib_Form& form = Start();
    const QString longLine(5000, 'x');
    form.rawdataMemo->setPlainText(QString::fromLatin1("a\xa0\xff\n\n") + longLine + "\n");
    EXPECT_EQ(form.EditorLineCount(), 3);
    EXPECT_EQ(form.EditorLine(0), u"a\u00a0\u00ff");
    EXPECT_EQ(form.EditorLine(1), u"");
    EXPECT_EQ(form.EditorLine(2).size(), 4096u);
    EXPECT_EQ(form.EditorLine(3), u"");
}

}  // namespace
}  // namespace vemtra
