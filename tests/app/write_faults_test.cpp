// SPDX-License-Identifier: GPL-3.0-or-later
// Save, Save as and Write to file against every kind of target that cannot be written (a
// folder that is gone, a full disk, a folder in the file's place, a read-only file): the error
// box, the old target kept byte for byte, no stray file beside it, and the window as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <tuple>

#include "form_fixture.h"
#include "support/unprivileged.h"

namespace vemtra {
namespace {

using testing::FormState;
using testing::ReadBytes;

const QByteArray kCid = "; probe\r\n18162 37.5233\r\n18953 42.6133\r\n32537 130.750406\r\n";

enum class Command { Save, SaveAs, WriteToFile };
enum class Fault { MissingFolder, FullDisk, Folder, ReadOnly, LockedFolder };

using FaultCase = std::tuple<Command, Fault>;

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
    void Prepare(Command command, const QString& target) {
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
        Pick("Open1");
        if (command == Command::WriteToFile) {
            ClickCalculate();
            ASSERT_TRUE(Action("Results1")->isEnabled());
            ASSERT_FALSE(Results()->document()->isEmpty());
        }
        Type("; edited\n");
        ASSERT_TRUE(State().modified);
    }

    void Run(Command command, const QString& target) {
        switch (command) {
            case Command::Save:
                dialogs_.confirmAnswers = {true};
                Pick("Save1");
                break;
            case Command::SaveAs:
                dialogs_.saveAnswers = {target};
                Pick("Saveas1");
                break;
            case Command::WriteToFile:
                dialogs_.saveAnswers = {target};
                Pick("Writetofile1");
                break;
        }
    }
};

TEST_P(WriteFaults, OnlyTheErrorBoxComesOfIt) {
    const auto [command, fault] = GetParam();
    if (fault == Fault::ReadOnly || fault == Fault::LockedFolder) SKIP_UNLESS_UNPRIVILEGED();
    std::unique_ptr<testing::SmallDisk> disk;
    const QString name = command == Command::WriteToFile ? "T.TXT" : "T.CID";
    QString target = Path(name);
    if (fault == Fault::MissingFolder) {
        ASSERT_TRUE(QDir(dir_.path()).mkdir("gone"));
        target = Path("gone/" + name);
    } else if (fault == Fault::FullDisk) {
        disk = std::make_unique<testing::SmallDisk>();
        if (!disk->mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        target = QString::fromStdString(disk->path(name.toStdString()));
    }
    testing::WriteBytes(target, kCid);
    ASSERT_NO_FATAL_FAILURE(Prepare(command, target));

    // The fault comes after Open, which needs Save's file to be there.
    switch (fault) {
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
        case Fault::LockedFolder:
            // The file may be written, its folder takes no new file: never rewritten in place.
            ASSERT_TRUE(QFile::setPermissions(QFileInfo(target).path(),
                                              QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            break;
        case Fault::FullDisk:
            // Whatever room is left goes to a filler; the first byte written then fails.
            testing::WriteBytes(QString::fromStdString(disk->path("filler")),
                                QByteArray(128 * 1024, 'f'));
            break;
    }
    const FormState before = State();
    const QString editor = EditorText();
    const QString report = Results()->toPlainText();
    const QByteArray old = Contents(target);
    const QString folder = QFileInfo(target).path();
    const QStringList neighbours = Entries(folder);
    dialogs_.boxes.clear();

    Run(command, target);

    QString error = fault == Fault::FullDisk ? "Error: Stream write error"
                                             : "Error: Cannot create file " + target;
    if (fault == Fault::LockedFolder) {
        error = "Error: Cannot replace " + target +
                ": its folder takes no new file, and rewriting the file in place could lose it";
        if (command != Command::WriteToFile) error += "; Save as can save it in another folder";
    }
    const QString first = command == Command::Save ? testing::kOverwriteQuestion : "Save";
    EXPECT_EQ(dialogs_.boxes, QStringList({first, error}));
    EXPECT_EQ(Contents(target), old);
    EXPECT_EQ(Entries(folder), neighbours);
    // The save dialogs keep the chosen name as their next proposal; nothing else moves.
    FormState expected = before;
    if (command == Command::SaveAs) expected.proposedSave = target;
    if (command == Command::WriteToFile) expected.proposedResults = target;
    EXPECT_EQ(State(), expected);
    EXPECT_EQ(EditorText(), editor);
    EXPECT_EQ(Results()->toPlainText(), report);
    if (fault == Fault::LockedFolder)
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

const char* const kCommandNames[] = {"Save", "SaveAs", "WriteToFile"};
const char* const kFaultNames[] = {"MissingFolder", "FullDisk", "OverFolder", "ReadOnly",
                                   "LockedFolder"};

// Readable parameters in test listings and failures.
void PrintTo(Command command, std::ostream* out) {
    *out << kCommandNames[static_cast<int>(command)];
}
void PrintTo(Fault fault, std::ostream* out) {
    *out << kFaultNames[static_cast<int>(fault)];
}

// "SaveAsFullDisk", "WriteToFileReadOnly", ...
std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
    return std::string(kCommandNames[static_cast<int>(std::get<0>(info.param))]) +
           kFaultNames[static_cast<int>(std::get<1>(info.param))];
}

const auto kCommands = ::testing::Values(Command::Save, Command::SaveAs, Command::WriteToFile);

INSTANTIATE_TEST_SUITE_P(Commands, WriteFaults,
                         ::testing::Combine(kCommands,
                                            ::testing::Values(Fault::MissingFolder, Fault::FullDisk,
                                                              Fault::Folder)),
                         CaseName);

// Root ignores permission bits: PermissionCases.HoldForAnUnprivilegedUser runs these as nobody.
INSTANTIATE_TEST_SUITE_P(Unprivileged, WriteFaults,
                         ::testing::Combine(kCommands, ::testing::Values(Fault::ReadOnly,
                                                                         Fault::LockedFolder)),
                         CaseName);

}  // namespace
}  // namespace vemtra
