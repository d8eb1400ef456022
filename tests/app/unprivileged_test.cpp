#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace {

// Runs every Unprivileged*.* test of this binary again as "nobody" and requires that each of
// them ran and passed there.
TEST(PermissionCases, HoldForAnUnprivilegedUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "already unprivileged";
    const QString runuser = QStandardPaths::findExecutable("runuser");
    if (runuser.isEmpty()) GTEST_SKIP() << "runuser is not available";
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", "/tmp");
    environment.remove("XDG_RUNTIME_DIR");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory("/tmp");
    child.start(runuser, {"-u", "nobody", "--", QString::fromLocal8Bit(self),
                          "--gtest_filter=Unprivileged*.*", "--gtest_brief=0"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
    EXPECT_FALSE(output.contains("0 tests from 0 test suites ran")) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
}

}  // namespace
