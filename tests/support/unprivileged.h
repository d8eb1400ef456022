#pragma once
// Root ignores permission bits, so permission cases run in a second run of their test binary
// as the unprivileged user "nobody". Such tests are named Unprivileged*.* and skip under root;
// each binary's PermissionCases.HoldForAnUnprivilegedUser starts that second run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/process_runner.h"

#define SKIP_UNLESS_UNPRIVILEGED()                                             \
    do {                                                                       \
        if (::geteuid() == 0)                                                  \
            GTEST_SKIP() << "permission case: run as an unprivileged user by " \
                            "PermissionCases.HoldForAnUnprivilegedUser";       \
    } while (0)

namespace vemtra::testing {

// Runs every Unprivileged*.* test of this binary again as "nobody" and requires that each of
// them ran and passed there. The binary and the fixtures are copied where "nobody" may read
// them first: the checkout and the build tree may lie in a folder only root may enter. The
// child finds the copied fixtures in VEMTRA_TEST_FIXTURES.
inline void ExpectUnprivilegedCasesPass(const std::string& fixtures,
                                        const ProcessOptions& extra = {}) {
    if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    PublicFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::string copy = folder.Copy("/proc/self/exe", "tests").string();
    ProcessOptions options = extra;
    options.workingFolder = "/tmp";
    options.setEnv["HOME"] = "/tmp";
    options.setEnv["VEMTRA_TEST_FIXTURES"] = folder.Copy(fixtures, "fixtures").string();
    options.unsetEnv.push_back("TMPDIR");
    const ProcessOutcome child =
        RunAsNobody({copy, "--gtest_filter=Unprivileged*.*", "--gtest_brief=0"}, options);
    const std::string output = child.out + child.err;
    EXPECT_EQ(child.status, 0) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    EXPECT_EQ(output.find("0 tests from 0 test suites ran"), std::string::npos) << output;
    EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
}

}  // namespace vemtra::testing
