// Save, Save as and Write to file against targets that cannot be written: the error box, the
// old target kept byte for byte, no stray file beside it, and the window as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "form_fixture.h"
#include "support/unprivileged.h"

namespace vemtra {
namespace {

using testing::FormState;
using testing::ReadBytes;

const QByteArray kCid = "; probe\r\n18162 37.5233\r\n18953 42.6133\r\n32537 130.750406\r\n";

enum class Command { Save, SaveAs, WriteToFile };
enum class Fault { MissingFolder, FullDisk, Folder, ReadOnly };

struct FaultCase {
    const char* name;
    Command command;
    Fault fault;
};

// What stands at path: a file's bytes, or a folder and the names in it.
QByteArray Contents(const QString& path) {
    if (!QFileInfo(path).isDir()) return ReadBytes(path);
    return "<folder> " +
           QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join('|').toUtf8();
}

// Every name in a folder, hidden ones included: a half-written temporary file would show here.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

class WriteFaults : public testing::FormTest, public ::testing::WithParamInterface<FaultCase> {
  protected:
    // The window with a modified document and, for Write to file, a report in the pane. Save
    // writes the file it opened, so that file is the target here.
    void Prepare(Command command, const QString& target, bool bigText) {
        Start();
        switch (command) {
            case Command::Save:
                dialogs_.openAnswers = {target};
                break;
            case Command::SaveAs:
                dialogs_.openAnswers = {File("A.CID", kCid)};
                break;
            case Command::WriteToFile:
                dialogs_.openAnswers = {
                    File("c005.CID", ReadBytes(testing::Fixture("conformance/cases/c005.CID")))};
                break;
        }
        form_->Open1Click();
        if (command == Command::WriteToFile) {
            form_->calc_btn->click();
            ASSERT_TRUE(form_->Results1->menuAction()->isEnabled());
            ASSERT_FALSE(form_->Memo_out->document()->isEmpty());
        }
        Type(bigText ? QString(100 * 1024, 'x') : QString("; edited\n"));
        ASSERT_TRUE(State().modified);
    }

    void Run(Command command, const QString& target) {
        switch (command) {
            case Command::Save:
                dialogs_.confirmAnswers = {true};
                form_->Save1->trigger();
                break;
            case Command::SaveAs:
                dialogs_.saveAnswers = {target};
                form_->Saveas1->trigger();
                break;
            case Command::WriteToFile:
                dialogs_.saveAnswers = {target};
                form_->Writetofile1->trigger();
                break;
        }
    }
};

TEST_P(WriteFaults, OnlyTheErrorBoxComesOfIt) {
    const FaultCase& c = GetParam();
    if (c.fault == Fault::ReadOnly) SKIP_UNLESS_UNPRIVILEGED();
    std::unique_ptr<testing::SmallDisk> disk;
    const QString name = c.command == Command::WriteToFile ? "T.TXT" : "T.CID";
    QString target = Path(name);
    if (c.fault == Fault::MissingFolder) {
        ASSERT_TRUE(QDir(dir_.path()).mkdir("gone"));
        target = Path("gone/" + name);
    } else if (c.fault == Fault::FullDisk) {
        disk = std::make_unique<testing::SmallDisk>();
        if (!disk->mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        target = disk->path(name);
    }
    testing::WriteBytes(target, kCid);
    ASSERT_NO_FATAL_FAILURE(Prepare(c.command, target, c.fault == Fault::FullDisk));

    // The fault comes after Open, which needs Save's file to be there.
    switch (c.fault) {
        case Fault::MissingFolder:
            ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
            break;
        case Fault::Folder:
            ASSERT_TRUE(QFile::remove(target) && QDir().mkdir(target));
            testing::WriteBytes(target + "/inside", "kept");
            break;
        case Fault::ReadOnly:
            ASSERT_TRUE(QFile::setPermissions(
                target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            break;
        case Fault::FullDisk:
            break;
    }
    const FormState before = State();
    const QString editor = EditorText();
    const QString report = form_->Memo_out->toPlainText();
    const QByteArray old = Contents(target);
    const QString folder = QFileInfo(target).path();
    const QStringList neighbours = Entries(folder);
    dialogs_.boxes.clear();

    Run(c.command, target);

    const QString error = c.fault == Fault::FullDisk ? "Error: Stream write error"
                                                     : "Error: Cannot create file " + target;
    const QString first = c.command == Command::Save ? testing::kOverwriteQuestion : "Save";
    EXPECT_EQ(dialogs_.boxes, QStringList({first, error}));
    EXPECT_EQ(Contents(target), old);
    EXPECT_EQ(Entries(folder), neighbours);
    // The save dialogs keep the chosen name as their next proposal; nothing else moves.
    FormState expected = before;
    if (c.command == Command::SaveAs) expected.proposedSave = target;
    if (c.command == Command::WriteToFile) expected.proposedResults = target;
    EXPECT_EQ(State(), expected);
    EXPECT_EQ(EditorText(), editor);
    EXPECT_EQ(form_->Memo_out->toPlainText(), report);
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WriteFaults,
    ::testing::Values(FaultCase{"SaveMissingFolder", Command::Save, Fault::MissingFolder},
                      FaultCase{"SaveFullDisk", Command::Save, Fault::FullDisk},
                      FaultCase{"SaveOverFolder", Command::Save, Fault::Folder},
                      FaultCase{"SaveAsOverFolder", Command::SaveAs, Fault::Folder},
                      FaultCase{"WriteToFileOverFolder", Command::WriteToFile, Fault::Folder}),
    CaseName);

// Root ignores permission bits: PermissionCases.HoldForAnUnprivilegedUser runs these as nobody.
INSTANTIATE_TEST_SUITE_P(
    Unprivileged, WriteFaults,
    ::testing::Values(FaultCase{"SaveAsReadOnly", Command::SaveAs, Fault::ReadOnly},
                      FaultCase{"WriteToFileReadOnly", Command::WriteToFile, Fault::ReadOnly}),
    CaseName);

}  // namespace
}  // namespace vemtra
