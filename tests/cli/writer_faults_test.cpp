// SPDX-License-Identifier: GPL-3.0-or-later
// Every writer of the command lines (--output, --output-dir, the window's --export-plots)
// against the faults that once lost or leaked a file: a link planted at the name by another
// user, a full disk with and without a folder that takes new files, an input named as the
// output, a FIFO among the inputs. Each runs as nobody; each checks the message, the exit
// status, the old bytes, and that no file outside the folder changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "calc_process.h"
#include "support/small_disk.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;

enum class Writer { Output, OutputDir, ExportPlots };
enum class Fault { LinkAtName, FullDisk, FullDiskLockedFolder, InputIsOutput, FifoInput };

const std::string kOld = "the results of an earlier run\r\n";
const std::string kVictim = "a file of root's elsewhere\n";
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 1;  // neither nobody nor the folder's owner

std::string Points() {
    std::string bytes = "; probe\n";
    for (int i = 1; i <= 100; ++i)
        bytes += std::to_string(i * 100) + " " + std::to_string(i * i * 3 + 7) + "\n";
    return bytes;
}

// What stands at a name, without following a link.
std::string Shown(const fs::path& path) {
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status)) return "<link to " + fs::read_symlink(path).string() + ">";
    if (fs::is_regular_file(status)) return ReadBytes(path);
    return fs::exists(status) ? "<other>" : "<none>";
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Expected {
    int status;
    std::string message;  // on standard error, or in the summary's message field
    bool replaced;        // the target now holds new results
};

struct Case {
    Writer writer;
    Fault fault;
    Expected expected;
};

std::string TargetName(Writer writer) {
    switch (writer) {
        case Writer::Output:
            return "T.TXT";
        case Writer::OutputDir:
            return "points.TXT";
        case Writer::ExportPlots:
            break;
    }
    return "T.png";
}

class WriterFaults : public ::testing::TestWithParam<Case> {};

TEST_P(WriterFaults, KeepEveryFileOutsideAndTheOldBytes) {
    const Case& c = GetParam();
#ifndef VEMTRA_WINDOW
    if (c.writer == Writer::ExportPlots) GTEST_SKIP() << "the window is not built";
#endif
    if (!vemtra::testing::CanRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    vemtra::testing::PublicFolder pub;
    ASSERT_TRUE(pub.valid());
    vemtra::testing::SmallDisk disk;
    const bool full = c.fault == Fault::FullDisk || c.fault == Fault::FullDiskLockedFolder;
    if (full && !disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";

    // The file outside the folder that a planted link names; nobody could write it.
    const fs::path outside = pub.path() / "outside";
    fs::create_directory(outside);
    const fs::path victim = outside / "victim";
    WriteBytes(victim, kVictim);
    ASSERT_EQ(::chown(victim.c_str(), kNobody, kNobody), 0);

    const fs::path folder = full ? fs::path(disk.path("D")) : pub.path() / "D";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(c.fault == Fault::FullDiskLockedFolder ? 0755 : 01777));
    fs::path target = folder / TargetName(c.writer);
    std::string input = (pub.path() / "points.CID").string();
    WriteBytes(input, Points());
    fs::permissions(input, fs::perms(0644));

    std::thread feeder;
    switch (c.fault) {
        case Fault::LinkAtName:
            ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
            ASSERT_EQ(::lchown(target.c_str(), kOtherUser, kOtherUser), 0);
            break;
        case Fault::FullDisk:
        case Fault::FullDiskLockedFolder:
            WriteBytes(target, kOld);
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
            // Whatever room is left goes to a filler: the first block written then fails.
            WriteBytes(disk.path("filler"), std::string(128 * 1024, 'f'));
            break;
        case Fault::InputIsOutput:
            // For the production line, the input is named as its own results file.
            input = target.string();
            WriteBytes(target, Points());
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
            break;
        case Fault::FifoInput:
            input = (folder / "fifo.CID").string();
            ASSERT_EQ(::mkfifo(input.c_str(), 0666), 0);
            // A single run reads a pipe as it comes; the production line must not wait on it.
            if (c.writer != Writer::OutputDir) {
                feeder = std::thread([input] {
                    const int fd = ::open(input.c_str(), O_WRONLY);
                    const std::string bytes = Points();
                    if (fd >= 0) (void)!::write(fd, bytes.data(), bytes.size());
                    if (fd >= 0) ::close(fd);
                });
            }
            break;
    }
    const std::string before = Shown(target);
    std::vector<std::string> entries = Entries(folder);
    if (c.expected.replaced && !fs::exists(fs::symlink_status(target))) {
        entries.push_back(target.filename().string());
        std::sort(entries.begin(), entries.end());
    }

    std::vector<std::string> argv = {"timeout", "60", "/usr/sbin/runuser", "-u", "nobody", "--"};
    switch (c.writer) {
        case Writer::Output:
            argv.insert(argv.end(), {pub.Copy(VEMTRA_CALC, "vemtra-calc").string(), "--output",
                                     target.string(), input});
            break;
        case Writer::OutputDir:
            argv.insert(argv.end(), {pub.Copy(VEMTRA_CALC, "vemtra-calc").string(), "--force",
                                     "--output-dir", folder.string(), input});
            break;
        case Writer::ExportPlots:
#ifdef VEMTRA_WINDOW
            argv.insert(argv.end(), {pub.Copy(VEMTRA_WINDOW, "vemtra").string(), "--export-plots",
                                     target.string(), input});
#endif
            break;
    }
    const CalcOutcome outcome = vemtra::testing::RunProcess(argv);
    if (feeder.joinable()) feeder.join();

    const std::string shown = c.writer == Writer::OutputDir ? outcome.out : outcome.err;
    EXPECT_NE(shown.find(c.expected.message), std::string::npos)
        << "out: " << outcome.out << "\nerr: " << outcome.err;
    EXPECT_EQ(outcome.status, c.expected.status) << outcome.err;
    EXPECT_EQ(ReadBytes(victim), kVictim);
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
    if (c.expected.replaced) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_NE(Shown(target), before);
        EXPECT_GT(fs::file_size(target), 1000u);
    } else {
        EXPECT_EQ(Shown(target), before);
    }
    // No file left behind, none taken away: only the target may have changed.
    EXPECT_EQ(Entries(folder), entries);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const char* writers[] = {"Output", "OutputDir", "ExportPlots"};
    const char* faults[] = {"LinkAtName", "FullDisk", "FullDiskLockedFolder", "InputIsOutput",
                            "FifoInput"};
    return std::string(writers[static_cast<int>(info.param.writer)]) +
           faults[static_cast<int>(info.param.fault)];
}

const std::string kPlantedLink =
    ": it is a symbolic link of another user in a folder that others may write to";
const std::string kNoNewFile =
    ": its folder takes no new file, and rewriting the file in place could lose it";
const std::string kIsInput = ": it is one of the inputs";

// The folder's own path is not known here: messages are matched from the name on.
INSTANTIATE_TEST_SUITE_P(
    AsNobody, WriterFaults,
    ::testing::Values(
        // --output saves through a link as editors do, but not one planted by another user.
        Case{Writer::Output, Fault::LinkAtName, {2, "/D/T.TXT" + kPlantedLink, false}},
        Case{Writer::Output, Fault::FullDisk, {2, "Stream write error\n", false}},
        Case{Writer::Output, Fault::FullDiskLockedFolder, {2, "/D/T.TXT" + kNoNewFile, false}},
        Case{Writer::Output, Fault::InputIsOutput, {2, "/D/T.TXT" + kIsInput, false}},
        Case{Writer::Output, Fault::FifoInput, {0, "", true}},
        // The names the tool makes itself: a link there is replaced, never followed; in a
        // sticky folder another user's link cannot be replaced, and stays.
        Case{Writer::OutputDir, Fault::LinkAtName, {2, "/D/points.TXT" + kPlantedLink, false}},
        Case{Writer::OutputDir, Fault::FullDisk, {2, ",unwritable,100,2,", false}},
        Case{Writer::OutputDir,
             Fault::FullDiskLockedFolder,
             {2, "/D/points.TXT" + kNoNewFile, false}},
        Case{Writer::OutputDir, Fault::InputIsOutput, {2, "/D/points.TXT" + kIsInput, false}},
        Case{Writer::OutputDir,
             Fault::FifoInput,
             {2, "/D/fifo.CID,unreadable,,,,,,Cannot open file ", false}},
        Case{Writer::ExportPlots, Fault::LinkAtName, {2, "/D/T.png" + kPlantedLink, false}},
        Case{Writer::ExportPlots, Fault::FullDisk, {2, "vemtra: Stream write error\n", false}},
        Case{Writer::ExportPlots, Fault::FullDiskLockedFolder, {2, "/D/T.png" + kNoNewFile, false}},
        Case{Writer::ExportPlots, Fault::InputIsOutput, {2, "/D/T.png" + kIsInput, false}},
        Case{Writer::ExportPlots, Fault::FifoInput, {0, "", true}}),
    CaseName);

}  // namespace
}  // namespace vemtra::cli::testing
