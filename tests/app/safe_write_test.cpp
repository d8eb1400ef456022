// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "core/platform_error.h"
#include "test_files.h"
#include "unprivileged.h"

namespace vemtra {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

const QByteArray kNew("line 1\r\nline 2\r\n");
const QByteArray kOld("the old text\r\n");

mode_t ModeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Folder entries other than the ones a case made: a leftover temporary file shows here.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct WriteCase {
    const char* name;
    // Prepares the folder and returns the path to write to.
    std::function<QString(const QString& folder)> prepare;
    const char* error;  // nullptr: the write succeeds
};

void RunCase(const WriteCase& c) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = c.prepare(dir.path());
    const QByteArray before = ReadBytes(path);
    const QStringList entriesBefore = Entries(dir.path());
    if (c.error == nullptr) {
        EXPECT_NO_THROW(WriteFileSafely(path, kNew));
        EXPECT_EQ(ReadBytes(path), kNew);
    } else {
        try {
            WriteFileSafely(path, kNew);
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string(c.error) + QFile::encodeName(path).toStdString());
        }
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(Entries(dir.path()), entriesBefore);
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
}

TEST(SafeWrite, WritesNewAndExistingFilesAndRefusesWhatIsNoFile) {
    const WriteCase cases[] = {
        {"new file", [](const QString& d) { return d + "/new.CID"; }, nullptr},
        {"existing file",
         [](const QString& d) {
             WriteBytes(d + "/old.CID", kOld + kOld + kOld);
             return d + "/old.CID";
         },
         nullptr},
        {"missing folder", [](const QString& d) { return d + "/missing/x.CID"; },
         "Cannot create file "},
        {"a folder",
         [](const QString& d) {
             QDir(d).mkdir("sub.CID");
             return d + "/sub.CID";
         },
         "Cannot create file "},
        {"a pipe",
         [](const QString& d) {
             ::mkfifo(QFile::encodeName(d + "/pipe.CID").constData(), 0666);
             return d + "/pipe.CID";
         },
         "Cannot create file "},
    };
    for (const WriteCase& c : cases) RunCase(c);
}

TEST(SafeWrite, KeepsPermissionsAndLinks) {
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.IN");
    WriteBytes(file, kOld);
    ::chmod(QFile::encodeName(file).constData(), 0640);
    WriteFileSafely(file, kNew);
    EXPECT_EQ(ModeOf(file), 0640u);

    const QString link = dir.filePath("link.IN");
    ASSERT_TRUE(QFile::link(file, link));
    WriteFileSafely(link, kOld);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(Entries(dir.path()), QStringList({"kept.IN", "link.IN"}));
}

TEST(SafeWrite, FullDiskLeavesTheOldFileIntact) {
    testing::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const QString path = disk.path("full.CID");
    WriteBytes(path, kOld);
    try {
        WriteFileSafely(path, QByteArray(200 * 1024, 'x'));
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(Entries(QFileInfo(path).path()), QStringList({"full.CID"}));
}

TEST(UnprivilegedSafeWrite, RespectsPermissionsOfFileAndFolder) {
    SKIP_UNLESS_UNPRIVILEGED();
    const auto lockFolder = [](const QString& d) {
        ::chmod(QFile::encodeName(d).constData(), 0555);
    };
    const WriteCase cases[] = {
        {"read-only file",
         [](const QString& d) {
             WriteBytes(d + "/ro.CID", kOld);
             ::chmod(QFile::encodeName(d + "/ro.CID").constData(), 0444);
             return d + "/ro.CID";
         },
         "Cannot create file "},
        {"writable file in a locked folder: written in place",
         [&](const QString& d) {
             WriteBytes(d + "/rw.CID", kOld);
             lockFolder(d);
             return d + "/rw.CID";
         },
         nullptr},
        {"new file in a locked folder",
         [&](const QString& d) {
             lockFolder(d);
             return d + "/new.CID";
         },
         "Cannot create file "},
    };
    for (const WriteCase& c : cases) RunCase(c);
}

}  // namespace
}  // namespace vemtra
