// SPDX-License-Identifier: GPL-3.0-or-later
// vemtra-calc --output against targets that cannot be written: the error on standard error,
// exit status 2, the old file kept byte for byte and no stray file beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "calc_process.h"
#include "support/small_disk.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "the results of an earlier run\r\n";
// 100 points: their report (some 9 KB) is more than the small disk has left once the
// padding below is on it.
std::string Points() {
    std::string bytes = "; probe\n";
    for (int i = 1; i <= 100; ++i)
        bytes += std::to_string(i * 100) + " " + std::to_string(i * i * 3 + 7) + "\n";
    return bytes;
}

enum class Fault { MissingFolder, Folder, ReadOnly, FullDisk };

struct FaultCase {
    const char* name;
    Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Contents(const fs::path& path) {
    if (!fs::is_directory(path)) return fs::is_regular_file(path) ? ReadBytes(path) : "<none>";
    std::string listing = "<folder>";
    for (const fs::directory_entry& entry : fs::directory_iterator(path))
        listing += " " + entry.path().filename().string();
    return listing;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OutputFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OutputFaults, KeepTheOldFile) {
    const FaultCase& c = GetParam();
    vemtra::testing::PublicFolder folder;
    ASSERT_TRUE(folder.valid());
    vemtra::testing::SmallDisk disk;
    const std::string input = (folder.path() / "points.CID").string();
    WriteBytes(input, Points());
    fs::permissions(input, fs::perms(0644));
    fs::path target = folder.path() / "T.TXT";
    std::vector<std::string> calc = {VEMTRA_CALC};

    switch (c.fault) {
        case Fault::MissingFolder:
            target = folder.path() / "gone" / "T.TXT";
            break;
        case Fault::Folder:
            fs::create_directory(target);
            WriteBytes(target / "inside", "kept");
            break;
        case Fault::ReadOnly:
            // Root ignores permission bits: the process runs as nobody, from a copy it may run.
            if (!vemtra::testing::CanRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
            WriteBytes(target, kOld);
            fs::permissions(target, fs::perms(0444));
            fs::permissions(folder.path(), fs::perms(0777));
            calc = {"/usr/sbin/runuser", "-u", "nobody", "--",
                    folder.Copy(VEMTRA_CALC, "vemtra-calc").string()};
            break;
        case Fault::FullDisk:
            if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
            target = disk.path("T.TXT");
            WriteBytes(target, kOld);
            // Leaves less room than the report needs, yet room for the old file's blocks.
            WriteBytes(disk.path("padding"), std::string(56 * 1024, 'p'));
            break;
    }
    const std::string old = Contents(target);
    const std::vector<std::string> neighbours = Entries(target.parent_path());

    calc.insert(calc.end(), {"--order", "2", "--output", target.string(), input});
    const CalcOutcome outcome = vemtra::testing::RunProcess(calc);

    const std::string error = c.fault == Fault::FullDisk
                                  ? "Stream write error\n"
                                  : "Cannot create file " + target.string() + "\n";
    EXPECT_EQ(outcome.err, error);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(Contents(target), old);
    EXPECT_EQ(Entries(target.parent_path()), neighbours);
}

INSTANTIATE_TEST_SUITE_P(Targets, OutputFaults,
                         ::testing::Values(FaultCase{"MissingFolder", Fault::MissingFolder},
                                           FaultCase{"Folder", Fault::Folder},
                                           FaultCase{"ReadOnlyAsNobody", Fault::ReadOnly},
                                           FaultCase{"FullDisk", Fault::FullDisk}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// The same command over a writable target replaces it with the report.
TEST(OutputFile, ReplacesTheOldFileWhenTheWriteSucceeds) {
    vemtra::testing::PublicFolder folder;
    const std::string input = (folder.path() / "points.CID").string();
    WriteBytes(input, Points());
    const fs::path target = folder.path() / "T.TXT";
    WriteBytes(target, kOld);
    const CalcOutcome written = RunCalc({"--order", "2", "--output", target.string(), input});
    const CalcOutcome printed = RunCalc({"--order", "2", input});
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(ReadBytes(target), printed.out);
    EXPECT_GT(printed.out.size(), 1000u);
}

}  // namespace
}  // namespace vemtra::cli::testing
