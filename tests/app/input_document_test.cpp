// New, Open, Save and Save as on the window: the rows of the state tables, the failure rows,
// the save question of New, Open and closing, and the command-line argument.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <functional>

#include "form_fixture.h"
#include "support/unprivileged.h"

namespace vemtra {
namespace {

using testing::FormState;
using testing::kOverwriteQuestion;
using testing::kSaveQuestion;
using testing::ReadBytes;

const QByteArray kCid = "; probe\r\n18162 37.5233\r\n18953 42.6133\r\n32537 130.750406\r\n";
const QByteArray kIn =
    "HALVANE 2.1\r\nCHANNEL 3\r\n 2021\r\nNPTS 3\r\nID\r\n18162 37.5233\r\n"
    "18953 42.6133\r\n32537 130.750406\r\n";
const QString kNewCaption = "Vemtra 1.5 : entering new calibration data ";

QString Quoted(const QString& name) {
    return "Vemtra 1.5 : \"" + name + "\"";
}

class InputDocument : public testing::FormTest {
  protected:
    // A distinct state to change: A.CID opened through the dialog, calculated (Results1 on,
    // report in the pane), then edited.
    FormState OpenCalculateAndEdit() {
        Start();
        dialogs_.openAnswers = {File("A.CID", kCid)};
        form_->Open1Click();
        form_->calc_btnClick();
        Type("; typed\r\n");
        dialogs_.boxes.clear();
        return State();
    }
};

struct CommandRow {
    const char* name;
    std::function<void(testing::ScriptedDialogs&, const InputDocument&)> script;
    std::function<void(TCalib_Form&)> command;
    // The expected state, from the state before (the table's dashes).
    std::function<FormState(FormState, const InputDocument&)> expected;
};

TEST_F(InputDocument, CommandsFollowTheStateTables) {
    const QString a = Path("A.CID");
    const CommandRow rows[] = {
        {"New", [](auto& d, auto&) { d.confirmAnswers = {false}; },
         [](TCalib_Form& f) { f.New1->trigger(); },
         [](FormState s, auto&) {
             s.save = false, s.saveAs = true, s.results = false, s.openedFromFile = false;
             s.resultsEmpty = true, s.modified = true, s.caption = kNewCaption;
             s.proposedSave = "";
             return s;
         }},
        {"Open, file loaded (CID)",
         [](auto& d, auto& t) {
             d.confirmAnswers = {false}, d.openAnswers = {t.File("B.CID", kCid)};
         },
         [](TCalib_Form& f) { f.Open1->trigger(); },
         [](FormState s, auto& t) {
             s.save = true, s.saveAs = true, s.results = false, s.openedFromFile = true;
             s.resultsEmpty = true, s.modified = false, s.caption = Quoted(t.Path("B.CID"));
             s.documentName = s.proposedSave = t.Path("B.CID");
             s.proposedResults = t.Path("B.TXT");
             return s;
         }},
        {"Open, file loaded (IN)",
         [](auto& d, auto& t) {
             d.confirmAnswers = {false}, d.openAnswers = {t.File("C.in", kIn)};
         },
         [](TCalib_Form& f) { f.Open1->trigger(); },
         [](FormState s, auto& t) {
             s.save = true, s.saveAs = true, s.results = false, s.openedFromFile = true;
             s.resultsEmpty = true, s.modified = true, s.caption = Quoted(t.Path("C.in"));
             s.documentName = s.proposedSave = t.Path("C.in");
             s.proposedResults = t.Path("C.TXT");
             return s;
         }},
        {"Open, dialog cancelled", [](auto& d, auto&) { d.confirmAnswers = {false}; },
         [](TCalib_Form& f) { f.Open1->trigger(); },
         [](FormState s, auto& t) {
             s.results = false, s.resultsEmpty = true, s.caption = Quoted(t.Path("A.CID"));
             return s;
         }},
        {"Save, answered Yes", [](auto& d, auto&) { d.confirmAnswers = {true}; },
         [](TCalib_Form& f) { f.Save1->trigger(); },
         [](FormState s, auto&) {
             s.modified = false;
             return s;
         }},
        {"Save as, OK", [](auto& d, auto& t) { d.saveAnswers = {t.Path("D.CID")}; },
         [](TCalib_Form& f) { f.Saveas1->trigger(); },
         [](FormState s, auto& t) {
             s.modified = false, s.caption = Quoted(t.Path("D.CID"));
             s.proposedSave = t.Path("D.CID");
             return s;
         }},
    };
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        const FormState before = OpenCalculateAndEdit();
        ASSERT_EQ(before.caption, Quoted(a));
        ASSERT_TRUE(before.results && !before.resultsEmpty && before.modified);
        row.script(dialogs_, *this);
        row.command(*form_);
        EXPECT_EQ(State(), row.expected(before, *this));
        QStringList errors = dialogs_.boxes.filter("Error");
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        form_.reset();
    }
}

// What the commands leave in the editor and in the files.
TEST_F(InputDocument, NewOpenAndSaveTexts) {
    OpenCalculateAndEdit();
    // Save writes the opened file, Save as another one; Save after Save as still writes A.
    dialogs_.confirmAnswers = {true};
    form_->Save1Click();
    EXPECT_EQ(dialogs_.boxes, QStringList({kOverwriteQuestion}));
    EXPECT_EQ(ReadBytes(Path("A.CID")), kCid + "; typed\r\n");
    Type("; more");
    dialogs_.saveAnswers = {Path("B.CID")};
    form_->Saveas1Click();
    EXPECT_EQ(ReadBytes(Path("B.CID")), kCid + "; typed\r\n; more");
    Type("\n");
    dialogs_.confirmAnswers = {true};
    form_->Save1Click();
    EXPECT_EQ(ReadBytes(Path("A.CID")), kCid + "; typed\r\n; more\r\n");
    EXPECT_EQ(State().caption, Quoted(Path("B.CID")));

    // Save answered No writes nothing.
    Type("x");
    dialogs_.confirmAnswers = {false};
    form_->Save1Click();
    EXPECT_EQ(ReadBytes(Path("A.CID")), kCid + "; typed\r\n; more\r\n");
    EXPECT_TRUE(State().modified);

    // New: the five template lines, the caret after them, the editor focused; Save is not
    // available and does nothing; Save as writes exactly the five lines.
    dialogs_.confirmAnswers = {false};
    form_->New1Click();
    const QStringList lines = EditorText().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "; Probe to calibrate   : ");
    EXPECT_EQ(lines[1], "; Sensor to calibrate  : ");
    EXPECT_TRUE(lines[2].startsWith("; Date of calibration  : ")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], ";  ");
    EXPECT_EQ(lines[4], ";  Rawdata    Reference");
    EXPECT_EQ(lines[5], "");
    EXPECT_TRUE(form_->rawdataMemo->textCursor().atEnd());
    EXPECT_EQ(form_->focusWidget(), form_->rawdataMemo);
    dialogs_.boxes.clear();
    form_->Save1Click();
    EXPECT_TRUE(dialogs_.boxes.isEmpty());
    dialogs_.saveAnswers = {Path("T.CID")};
    form_->Saveas1Click();
    EXPECT_EQ(ReadBytes(Path("T.CID")), (lines.mid(0, 5).join("\r\n") + "\r\n").toLatin1());
    EXPECT_EQ(dialogs_.saveDialogs.back().fileName, "");  // New emptied the proposal
    EXPECT_FALSE(State().save);

    // Unmodified, New asks nothing; Open cancelled with no file ever picked shows two quotes.
    dialogs_.boxes.clear();
    form_->New1Click();
    EXPECT_TRUE(dialogs_.boxes.isEmpty());
    form_.reset();
    Start();
    form_->Open1Click();
    EXPECT_EQ(dialogs_.boxes, QStringList({"Open"}));
    EXPECT_EQ(State().caption, "Vemtra 1.5 : \"\"");
}

// Files round-trip byte for byte apart from line ends, which Save writes as CR LF.
TEST_F(InputDocument, SaveWritesTheLoadedTextWithCrLf) {
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') everyByte += static_cast<char>(b);
    }
    const struct {
        const char* name;
        QByteArray file, saved;
    } cases[] = {
        {"LF", "a\nb\n", "a\r\nb\r\n"},
        {"CR", "a\rb\r", "a\r\nb\r\n"},
        {"LF CR is two ends", "a\n\rb", "a\r\n\r\nb"},
        {"no final break", "a\r\nb", "a\r\nb"},
        {"empty", "", ""},
        {"one break", "\r\n", "\r\n"},
        {"NUL ends the text", QByteArray("a\r\nb\0c\r\n", 9), "a\r\nb"},
        {"every other byte", everyByte + "\r\n" + everyByte, everyByte + "\r\n" + everyByte},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.openAnswers = {File("R.CID", c.file)};
        form_->Open1Click();
        EXPECT_FALSE(State().modified);
        dialogs_.confirmAnswers = {true};
        form_->Save1Click();
        EXPECT_EQ(ReadBytes(Path("R.CID")), c.saved);
    }
    EXPECT_TRUE(dialogs_.boxes.filter("Error").isEmpty());
}

TEST_F(InputDocument, OpeningAnInFileConvertsItsHeader) {
    const struct {
        const char* name;
        QByteArray file;
        QString editor;
    } cases[] = {
        {"IN", kIn,
         ";ALVANE 2.1\n;HANNEL 3\n;2021\n;PTS 3\n;\n18162 37.5233\n18953 42.6133\n"
         "32537 130.750406\n"},
        {"four lines and a break", "ab\ncd\nef\ngh\n", ";b\n;d\n;f\n;h\n;"},
        {"four lines", "ab\ncd\nef\ngh", ";b\n;d\n;f\n;h"},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.openAnswers = {File("H.In", c.file)};
        dialogs_.confirmAnswers = {false};
        form_->Open1Click();
        EXPECT_EQ(EditorText(), c.editor);
        EXPECT_TRUE(State().modified);
    }
    // Only the name decides: an .INX file is not converted.
    dialogs_.openAnswers = {File("H.INX", kIn)};
    dialogs_.confirmAnswers = {false};
    form_->Open1Click();
    EXPECT_EQ(EditorText().toLatin1(), QByteArray(kIn).replace("\r\n", "\n"));
    EXPECT_EQ(State().proposedResults, Path("H.TXT"));
}

// Errors abandon the command where they arise and leave what was before.
TEST_F(InputDocument, FailuresLeaveTheDocument) {
    const FormState before = OpenCalculateAndEdit();
    const QString text = EditorText();

    // A missing file, and one beyond the editor's capacity: nothing changes, names included.
    QFile big(Path("big.CID"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(8 * 1024 * 1024 + 1));
    big.close();
    // The messages name the file as given: "-" is a file here, not standard input, and
    // names beyond ASCII read as typed.
    const struct {
        QString file, error;
    } unread[] = {
        {Path("missing.CID"), "Error: Cannot open file " + Path("missing.CID")},
        {Path("big.CID"), "Error: Text exceeds memo capacity"},
        {"-", "Error: Cannot open file -"},
        {Path("Maß \u00fc\u20ac.CID"), "Error: Cannot open file " + Path("Maß \u00fc\u20ac.CID")},
    };
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    for (const auto& c : unread) {
        SCOPED_TRACE(c.error.toStdString());
        dialogs_.boxes.clear();
        dialogs_.confirmAnswers = {false};
        dialogs_.openAnswers = {c.file};
        form_->Open1Click();
        EXPECT_EQ(dialogs_.boxes, QStringList({kSaveQuestion, "Open", c.error}));
        EXPECT_EQ(State(), before);
        EXPECT_EQ(EditorText(), text);
    }
    QDir::setCurrent(cwd);

    // An IN file with an empty second line: line 1 converted, the rest as loaded; the editor
    // now holds that file, so it is the document file name, the rest stays.
    dialogs_.boxes.clear();
    dialogs_.confirmAnswers = {false};
    dialogs_.openAnswers = {File("E.IN", "HEAD\r\n\r\nX\r\nY\r\nZ\r\n1 2\r\n")};
    form_->Open1Click();
    EXPECT_EQ(dialogs_.boxes.last(), "Error: Range check error");
    EXPECT_EQ(EditorText(), ";EAD\n\nX\nY\nZ\n1 2\n");
    FormState expected = before;
    expected.documentName = Path("E.IN");
    EXPECT_EQ(State(), expected);

    // Writing where no file can be made, and a character that 8 bits cannot hold: the error,
    // nothing written, the editor still modified, the caption unchanged; the dialog keeps the
    // chosen name.
    const struct {
        QString typed, target, error;
    } unwritten[] = {
        {"", Path("no folder/S.CID"), "Error: Cannot create file " + Path("no folder/S.CID")},
        {"\u20ac", Path("S.CID"),
         "Error: Cannot save: the character U+20AC in line #6 has no place in an 8-bit file"},
    };
    for (const auto& c : unwritten) {
        Type(c.typed);
        dialogs_.boxes.clear();
        dialogs_.saveAnswers = {c.target};
        form_->Saveas1Click();
        EXPECT_EQ(dialogs_.boxes, QStringList({"Save", c.error}));
        EXPECT_FALSE(QFileInfo::exists(c.target));
        expected.proposedSave = c.target;
        EXPECT_EQ(State(), expected);
    }
}

TEST_F(InputDocument, FullDiskKeepsTheFileAndTheModifiedFlag) {
    testing::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    Start();
    const QString target = disk.path("full.CID");
    testing::WriteBytes(target, kCid);
    form_->rawdataMemo->setPlainText(QString(100 * 1024, 'x'));
    form_->rawdataMemo->document()->setModified(true);
    dialogs_.saveAnswers = {target};
    form_->Saveas1Click();
    EXPECT_EQ(dialogs_.boxes, QStringList({"Save", "Error: Stream write error"}));
    EXPECT_EQ(ReadBytes(target), kCid);
    EXPECT_TRUE(State().modified);
    EXPECT_EQ(State().caption, testing::kStartCaption);
}

TEST(UnprivilegedInputDocument, SaveOverAReadOnlyFileFails) {
    SKIP_UNLESS_UNPRIVILEGED();
    QTemporaryDir dir;
    const QString file = dir.filePath("ro.CID");
    testing::WriteBytes(file, kCid);
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    testing::ScriptedDialogs dialogs;
    TCalib_Form form(dialogs, {file});
    form.ShowAtStartUp();
    form.rawdataMemo->insertPlainText("; edit\n");
    dialogs.confirmAnswers = {true};
    form.Save1Click();
    EXPECT_EQ(dialogs.boxes,
              QStringList({kOverwriteQuestion, "Error: Cannot create file " + file}));
    EXPECT_EQ(ReadBytes(file), kCid);
    EXPECT_TRUE(form.rawdataMemo->document()->isModified());
}

// The save question of New, Open and closing: No discards, Yes saves first, and Yes followed
// by no saved file stops the command with the text kept.
TEST_F(InputDocument, SaveQuestionBeforeNewOpenAndClose) {
    using Command = std::function<bool(TCalib_Form&)>;  // true: the command went on
    const Command newCommand = [](TCalib_Form& f) {
        f.New1Click();
        return f.windowTitle() == kNewCaption;
    };
    const Command openCommand = [](TCalib_Form& f) {
        f.Open1Click();
        return f.windowTitle().startsWith("Vemtra 1.5 : \"");
    };
    const Command closeCommand = [](TCalib_Form& f) { return f.close(); };
    const Command exitCommand = [](TCalib_Form& f) {
        f.Exit1->trigger();
        return !f.isVisible();
    };
    const struct {
        const char* name;
        Command command;
        std::deque<bool> confirm;
        std::deque<std::optional<QString>> save;
        bool goesOn, saved;
    } cases[] = {
        {"New, No", newCommand, {false}, {}, true, false},
        {"New, Yes and a file", newCommand, {true}, {"K.CID"}, true, true},
        {"New, Yes and cancel", newCommand, {true}, {std::nullopt}, false, false},
        {"New, Yes and an unwritable file", newCommand, {true}, {"no folder/K.CID"}, false, false},
        {"Open, Yes and cancel", openCommand, {true}, {std::nullopt}, false, false},
        {"Open, Yes and a file", openCommand, {true}, {"K.CID"}, true, true},
        {"Close, No", closeCommand, {false}, {}, true, false},
        {"Exit, No", exitCommand, {false}, {}, true, false},
        {"Exit, Yes and cancel", exitCommand, {true}, {std::nullopt}, false, false},
        {"Close, Yes and a file", closeCommand, {true}, {"K.CID"}, true, true},
        {"Close, Yes and cancel", closeCommand, {true}, {std::nullopt}, false, false},
        {"Close, Yes and an unwritable file",
         closeCommand,
         {true},
         {"no folder/K.CID"},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path("K.CID"));
        Start();
        Type("1 2\n");
        dialogs_.boxes.clear();
        dialogs_.confirmAnswers = c.confirm;
        dialogs_.saveAnswers.clear();
        for (const auto& name : c.save)
            dialogs_.saveAnswers.push_back(name ? std::optional(Path(*name)) : std::nullopt);
        dialogs_.openAnswers = {std::nullopt};
        EXPECT_EQ(c.command(*form_), c.goesOn);
        EXPECT_EQ(dialogs_.boxes.value(0), kSaveQuestion);
        EXPECT_EQ(ReadBytes(Path("K.CID")), c.saved ? QByteArray("1 2\r\n") : "<no file>");
        if (!c.goesOn) {
            EXPECT_EQ(EditorText(), "1 2\n");
            EXPECT_TRUE(State().modified);
            EXPECT_TRUE(form_->isVisible());
        }
        form_.reset();
    }
    // Unmodified: closing asks nothing.
    dialogs_.boxes.clear();
    Start();
    EXPECT_TRUE(form_->close());
    EXPECT_TRUE(dialogs_.boxes.isEmpty());
}

TEST_F(InputDocument, CommandLineArgument) {
    // Two arguments: the first is loaded before the window shows, the second ignored.
    const QString first = File("first.CID", kCid);
    Start({first, File("second.CID", "2 3\r\n")});
    EXPECT_EQ(EditorText().toLatin1(), QByteArray(kCid).replace("\r\n", "\n"));
    EXPECT_EQ(State().caption, Quoted(first));
    EXPECT_TRUE(State().openedFromFile && State().save);
    // Every later Open reloads it without a dialog, after the save question.
    Type("; edited");
    testing::WriteBytes(first, "7 8\r\n");
    dialogs_.confirmAnswers = {false};
    form_->Open1Click();
    EXPECT_EQ(dialogs_.boxes, QStringList({kSaveQuestion}));
    EXPECT_EQ(EditorText(), "7 8\n");
    form_.reset();

    // A missing file: its error box comes before the window shows, then the start state.
    bool visibleAtBox = true;
    dialogs_.boxes.clear();
    dialogs_.onBox = [&] { visibleAtBox = form_->isVisible(); };
    Start({Path("missing.CID")});
    EXPECT_EQ(dialogs_.boxes, QStringList({"Error: Cannot open file " + Path("missing.CID")}));
    EXPECT_FALSE(visibleAtBox);
    const FormState start{
        false, false, false, false, true, false, testing::kStartCaption, Path("missing.CID"),
        "",    ""};
    EXPECT_EQ(State(), start);
    EXPECT_EQ(EditorText(), "");
}

}  // namespace
}  // namespace vemtra
