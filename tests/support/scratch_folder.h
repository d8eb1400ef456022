// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder for a test's inputs and outputs, removed afterwards. The process id keeps
// tests that ctest runs side by side out of each other's folders.
//   ScratchFolder("json") -> /tmp/vemtra-test-json-4242, created empty
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/file_bytes.h"

namespace vemtra::testing {

inline std::filesystem::path ScratchFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vemtra-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A fixture whose every test gets its own scratch folder, named after the test.
class ScratchFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = ScratchFolder(std::string(test->test_suite_name()) + "-" + test->name());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Writes a file into the folder and gives its path.
    std::string File(const std::string& name, std::string_view bytes) const {
        WriteBytes(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    std::filesystem::path folder_;
};

}  // namespace vemtra::testing
