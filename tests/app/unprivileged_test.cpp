// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace {

// Runs every Unprivileged*.* test of this binary again as "nobody" and requires that each of
// them ran and passed there.
TEST(PermissionCases, HoldForAnUnprivilegedUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "already unprivileged";
    const QString runuser = QStandardPaths::findExecutable("runuser");
    if (runuser.isEmpty()) GTEST_SKIP() << "runuser is not available";
    // A copy in a folder anyone may enter: the build tree may lie where "nobody" cannot.
    QTemporaryDir folder("/tmp/app_tests-nobody-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QString copy = folder.filePath("app_tests");
    ASSERT_TRUE(QFile::copy("/proc/self/exe", copy));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0755), 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", "/tmp");
    environment.remove("XDG_RUNTIME_DIR");
    environment.remove("TMPDIR");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory("/tmp");
    child.start(runuser,
                {"-u", "nobody", "--", copy, "--gtest_filter=Unprivileged*.*", "--gtest_brief=0"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
    EXPECT_FALSE(output.contains("0 tests from 0 test suites ran")) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
}

}  // namespace
