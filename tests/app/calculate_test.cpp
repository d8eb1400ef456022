// SPDX-License-Identifier: GPL-3.0-or-later
// "calculate" on the window: every reference case, started with its file on the command line
// as a user would, gives the expected report in Memo_out and the expected boxes.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>

#include "app/window_run_host.h"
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
        Start({Fixture("conformance/" + c.file)});
        const QString name = QFileInfo(c.file).fileName().section('.', 0, 0);
        const QString expected = Fixture("conformance/expected/" + name);
        const bool opened = dialogs_.boxes.isEmpty();
        if (opened) {
            if (c.order > 0) OrderList()->setCurrentIndex(c.order - 1);
            OffsetBox()->setChecked(c.offset);
            ClickCalculate();
        }
        EXPECT_EQ(PaneBytes(*Results()), ReadBytes(expected + ".out"));
        QStringList shown;
        for (const QString& box : dialogs_.boxes) shown << box.section(": ", 1);
        const QString err = QString::fromLatin1(ReadBytes(expected + ".err"));
        EXPECT_EQ(shown, err.split('\n', Qt::SkipEmptyParts));
        const int rc = ReadBytes(expected + ".rc").trimmed().toInt();
        EXPECT_EQ(Action("Results1")->isEnabled(), rc == 0);
        if (rc < 2) {
            EXPECT_EQ(Results()->lineWrapMode(),
                      rc == 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        }
        form_.reset();
    }
}

// Two runs leave two reports, one below the other; an input error then leaves the error line
// alone, wrapped, with the vertical bar only.
TEST_F(Calculate, AppendsReportsAndReplacesThemByTheErrorLine) {
    Start({Fixture("conformance/cases/c005.CID")});
    ClickCalculate();
    const QByteArray one = PaneBytes(*Results());
    ClickCalculate();
    EXPECT_EQ(PaneBytes(*Results()), one + one);
    EXPECT_EQ(Results()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    Type("\n12.5\n");
    ClickCalculate();
    EXPECT_EQ(dialogs_.boxes, QStringList({"Message: ERROR in line #9: <12.5>"}));
    EXPECT_EQ(PaneBytes(*Results()),
              "At least one error occurred at data input, re-edit data or remove line !\r\n");
    EXPECT_EQ(Results()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(Results()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(Action("Results1")->isEnabled());  // left as it was
}

// What a view of the fit builds on: the last run's result when it ended with a report, and
// a signal after every run.
TEST_F(Calculate, KeepsTheLastReportedRunAndSignalsEachRun) {
    TCalib_Form& form = Start({Fixture("conformance/cases/c005.CID")});
    int finished = 0;
    QObject::connect(&form, &TCalib_Form::calculationFinished, [&] { ++finished; });
    EXPECT_FALSE(form.lastRun().has_value());

    // Three points carry at most a parabola: order 5 is lowered to 2, in the list too.
    form.selectOrderAndCalculate(5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(OrderList()->currentIndex(), 1);
    ASSERT_TRUE(form.lastRun().has_value());
    const RunResult& run = *form.lastRun();
    EXPECT_EQ(run.order, 2);
    EXPECT_FALSE(run.offset);
    ASSERT_EQ(run.points.size(), 3u);
    EXPECT_EQ(run.points[0].x, 18162.0L);
    EXPECT_EQ(run.points[0].y, 37.5233L);
    EXPECT_EQ(run.points[2].x, 32537.0L);
    EXPECT_EQ(run.points[2].line, 8);  // the eighth line of the editor, as editors count
    EXPECT_EQ(PaneBytes(*Results()), ReadBytes(Fixture("conformance/expected/c005.out")));

    Type("\n12.5\n");
    form.selectOrderAndCalculate(1);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(form.lastRun().has_value());
}

// The window's side of the run on its own controls.
class RunHostTest : public ::testing::Test {
  protected:
    QPlainTextEdit editor_, results_;
    QComboBox orderList_;
    QCheckBox offset_;
    QAction resultsMenu_;
    testing::ScriptedDialogs dialogs_;
    WindowRunHost host_{{editor_, orderList_, offset_, results_, resultsMenu_}, dialogs_};
};

// The run's lines go into the pane in one edit per call, below what it holds.
TEST_F(RunHostTest, AppendsLinesInOneEdit) {
    int edits = 0;
    QObject::connect(results_.document(), &QTextDocument::contentsChange, [&edits] { ++edits; });
    host_.AppendResultLines({u"first", u"", u" third"});
    host_.AppendResultLines({u"fourth"});
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(PaneBytes(results_), "first\r\n\r\n third\r\nfourth\r\n");
}

// The run reads the editor's lines: the empty line after a final break is no line, a line is
// read up to 4096 characters, and 8-bit characters arrive unchanged.
TEST_F(RunHostTest, ReadsEditorLines) {
    const QString longLine(5000, 'x');
    editor_.setPlainText(QString::fromLatin1("a\xa0\xff\n\n") + longLine + "\n");
    EXPECT_EQ(host_.EditorLineCount(), 3);
    EXPECT_EQ(host_.EditorLine(0), u"a\u00a0\u00ff");
    EXPECT_EQ(host_.EditorLine(1), u"");
    EXPECT_EQ(host_.EditorLine(2).size(), 4096u);
    EXPECT_EQ(host_.EditorLine(3), u"");
}

}  // namespace
}  // namespace vemtra
