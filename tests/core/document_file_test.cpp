// SPDX-License-Identifier: GPL-3.0-or-later
// Reading input files, loading them as documents, and the safe write.
#include "core/document_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/platform_error.h"
#include "support/file_bytes.h"
#include "support/platform_error_assert.h"
#include "support/small_disk.h"
#include "support/unprivileged.h"

namespace vemtra {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::ReadBytes;
using testing::ThrowsPlatformError;
using testing::WriteBytes;

// Every name in a folder, hidden ones included: a leftover temporary file shows here.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TempFolder {
  public:
    TempFolder() {
        char name[] = "/tmp/vemtra-file-XXXXXX";
        if (::mkdtemp(name) != nullptr) path_ = name;
    }
    ~TempFolder() {
        ::chmod(path_.c_str(), 0700);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name, const std::string& bytes) const {
        WriteBytes(path_ + "/" + name, bytes);
        return path_ + "/" + name;
    }

  private:
    std::string path_;
};

TEST(ReadInputFile, ReadsTheBytesUnchanged) {
    TempFolder folder;
    const std::string bytes = "; a\r\n1 2\n\r\0x\xFF"s;
    EXPECT_EQ(ReadInputFile(folder.File("a.CID", bytes)), bytes);
    EXPECT_EQ(ReadInputFile(folder.File("empty.CID", "")), "");
}

TEST(ReadInputFile, RefusesWhatCannotBeOpened) {
    TempFolder folder;
    const std::string missing = folder.path() + "/missing.CID";
    EXPECT_TRUE(
        ThrowsPlatformError([&] { ReadInputFile(missing); }, "Cannot open file " + missing));
    EXPECT_TRUE(ThrowsPlatformError([&] { ReadInputFile(folder.path()); },
                                    "Cannot open file " + folder.path()));
}

TEST(ReadInputFile, CapacityHoldsExactlyForFilesAndStreams) {
    TempFolder folder;
    const std::string full(kEditorCapacity, '7');
    EXPECT_EQ(ReadInputFile(folder.File("full.CID", full)).size(), kEditorCapacity);
    const std::string over = folder.File("over.CID", full + "7");
    EXPECT_TRUE(ThrowsPlatformError([&] { ReadInputFile(over); }, kTextExceedsMemoCapacity));
    // A device has no size to look at: it is refused once more than the capacity arrived.
    EXPECT_TRUE(ThrowsPlatformError([] { ReadInputFile("/dev/zero"); }, kTextExceedsMemoCapacity));
}

// Runs body with standard input read from the file path.
void WithStandardInput(const std::string& path, const std::function<void()>& body) {
    const int saved = ::dup(STDIN_FILENO);
    const int input = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    body();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
}

// "-" is standard input for the command line, and a file of that name for the window, whose
// error names it as given.
TEST(ReadInputFile, DashIsStandardInputOrAFileName) {
    TempFolder folder;
    const std::string piped = "; from a pipe\n1 2\n";
    const std::string named = "; the file called -\n";
    WithStandardInput(folder.File("stdin.CID", piped), [&] {
        EXPECT_EQ(ReadInputFile("-"), piped);
        const fs::path before = fs::current_path();
        fs::current_path(folder.path());
        EXPECT_TRUE(
            ThrowsPlatformError([] { ReadInputFile("-", Dash::FileName); }, "Cannot open file -"));
        WriteBytes("-", named);
        EXPECT_EQ(ReadInputFile("-", Dash::FileName), named);
        fs::current_path(before);
    });
}

struct LoadCase {
    const char* name;  // the file's name decides the IN conversion
    std::string bytes;
    std::vector<std::string> lines;
    bool endsWithLineBreak, edited;
    std::string stop;
};

TEST(LoadInputDocument, SplitsLinesAndConvertsTheHeaderOfInFiles) {
    const LoadCase cases[] = {
        {"plain.CID", "H1\r\nH2\n1 2\r", {"H1", "H2", "1 2"}, true, false, ""},
        {"probe.IN",
         "H1\r\nH2\r\nH3\r\nH4\r\n1 2\r\n",
         {";1", ";2", ";3", ";4", ";"},
         true,
         true,
         ""},
        {"lower.in",
         "H1\nH2\nH3\nH4\nx\n1 2\n",
         {";1", ";2", ";3", ";4", ";", "1 2"},
         true,
         true,
         ""},
        // The conversion stops at the first empty header line; the lines before it stay converted.
        {"short.IN", "H1\nH2\n\nH4\n", {";1", ";2", "", "H4"}, true, true, kRangeCheckError},
        {"empty.IN", "", {}, false, false, kRangeCheckError},
    };
    TempFolder folder;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedDocument loaded = LoadInputDocument(folder.File(c.name, c.bytes));
        EXPECT_EQ(loaded.document.lines, c.lines);
        EXPECT_EQ(loaded.document.endsWithLineBreak, c.endsWithLineBreak);
        EXPECT_EQ(loaded.edited, c.edited);
        EXPECT_EQ(loaded.stop, c.stop);
    }
}

TEST(LoadInputDocument, AFileThatCannotBeReadThrows) {
    TempFolder folder;
    const std::string missing = folder.path() + "/gone.IN";
    EXPECT_TRUE(
        ThrowsPlatformError([&] { LoadInputDocument(missing); }, "Cannot open file " + missing));
}

const std::string kNew = "line 1\r\nline 2\r\n";
const std::string kOld = "the old text\r\n";

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

enum class Refusal { None, CannotCreate, NoNewFileBeside };

struct WriteCase {
    const char* name;
    // Prepares the folder and returns the path to write to.
    std::function<std::string(const std::string& folder)> prepare;
    Refusal refusal;
};

void RunCase(const WriteCase& c) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = c.prepare(folder.path());
    const std::string before = ReadBytes(path);
    const std::vector<std::string> entriesBefore = Entries(folder.path());
    if (c.refusal == Refusal::None) {
        EXPECT_NO_THROW(WriteFileSafely(path, kNew));
        EXPECT_EQ(ReadBytes(path), kNew);
        return;
    }
    const std::string error =
        c.refusal == Refusal::CannotCreate
            ? "Cannot create file " + path
            : "Cannot replace " + path +
                  ": its folder takes no new file, and rewriting the file in place could lose it";
    EXPECT_TRUE(ThrowsPlatformError([&] { WriteFileSafely(path, kNew); }, error));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Entries(folder.path()), entriesBefore);
}

TEST(WriteFileSafely, WritesNewAndExistingFilesAndRefusesWhatIsNoFile) {
    const WriteCase cases[] = {
        {"new file", [](const std::string& d) { return d + "/new.CID"; }, Refusal::None},
        {"existing file",
         [](const std::string& d) {
             WriteBytes(d + "/old.CID", kOld + kOld + kOld);
             return d + "/old.CID";
         },
         Refusal::None},
        {"missing folder", [](const std::string& d) { return d + "/missing/x.CID"; },
         Refusal::CannotCreate},
        {"a folder",
         [](const std::string& d) {
             fs::create_directory(d + "/sub.CID");
             return d + "/sub.CID";
         },
         Refusal::CannotCreate},
        {"a pipe",
         [](const std::string& d) {
             ::mkfifo((d + "/pipe.CID").c_str(), 0666);
             return d + "/pipe.CID";
         },
         Refusal::CannotCreate},
        {"no name", [](const std::string&) { return std::string(); }, Refusal::CannotCreate},
    };
    for (const WriteCase& c : cases) RunCase(c);
}

TEST(WriteFileSafely, KeepsPermissionsAndLinks) {
    TempFolder folder;
    const std::string file = folder.File("kept.IN", kOld);
    ::chmod(file.c_str(), 0640);
    WriteFileSafely(file, kNew);
    EXPECT_EQ(ModeOf(file), 0640u);

    const std::string link = folder.path() + "/link.IN";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    WriteFileSafely(link, kOld);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"kept.IN", "link.IN"}));
}

// A name the tool makes up: the link is replaced and the file it named left alone; a name the
// user chose is saved through unless the link is another user's in a folder others may write
// to (where the kernel would not follow it either).
TEST(WriteFileSafely, LinksAtTheName) {
    TempFolder folder;
    const std::string elsewhere = folder.File("elsewhere.TXT", kOld);
    const std::string link = folder.path() + "/results.TXT";
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    WriteRules rules;
    rules.atLink = AtLink::Replace;
    EXPECT_EQ(WriteFileSafely(link, kNew, rules), WriteOutcome::Written);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(link), kNew);
    EXPECT_EQ(ReadBytes(elsewhere), kOld);

    // A dangling link is there all the same: kept unless replacing, replaced when asked.
    const std::string dangling = folder.path() + "/dangling.TXT";
    ASSERT_EQ(::symlink("gone.TXT", dangling.c_str()), 0);
    rules.replace = false;
    EXPECT_EQ(WriteFileSafely(dangling, kNew, rules), WriteOutcome::Exists);
    EXPECT_TRUE(fs::is_symlink(dangling));
    rules.replace = true;
    EXPECT_EQ(WriteFileSafely(dangling, kNew, rules), WriteOutcome::Written);
    EXPECT_EQ(ReadBytes(dangling), kNew);
    EXPECT_FALSE(fs::exists(folder.path() + "/gone.TXT"));

    if (::geteuid() != 0) return;  // only root can give a link to another user
    const std::string shared = folder.path() + "/shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string planted = shared + "/T.TXT";
    ASSERT_EQ(::symlink(elsewhere.c_str(), planted.c_str()), 0);
    ASSERT_EQ(::lchown(planted.c_str(), 1, 1), 0);
    EXPECT_TRUE(ThrowsPlatformError([&] { WriteFileSafely(planted, kNew); },
                                    "Cannot create file " + planted +
                                        ": it is a symbolic link of another user in a folder "
                                        "that others may write to"));
    EXPECT_EQ(ReadBytes(elsewhere), kOld);
    // The same link is followed where only its owner and root may write to the folder.
    ::chmod(shared.c_str(), 0755);
    WriteFileSafely(planted, kNew);
    EXPECT_EQ(ReadBytes(elsewhere), kNew);
    EXPECT_TRUE(fs::is_symlink(planted));
}

// A results file is never one of the inputs, under any of its names.
TEST(WriteFileSafely, NeverOverAnInput) {
    TempFolder folder;
    const std::string input = folder.File("in.CID", kOld);
    const std::string second = folder.path() + "/in.TXT";
    ASSERT_EQ(::link(input.c_str(), second.c_str()), 0);
    const std::vector<FileId> inputs = {*IdOfFile(input)};
    WriteRules rules;
    rules.inputs = &inputs;
    for (const std::string& path : {input, second}) {
        EXPECT_TRUE(
            ThrowsPlatformError([&] { WriteFileSafely(path, kNew, rules); },
                                "Cannot create file " + path + ": it is one of the inputs"));
    }
    EXPECT_EQ(ReadBytes(input), kOld);
    EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"in.CID", "in.TXT"}));
}

// Written piece by piece, the file replaces the old one only when committed.
TEST(FileReplacement, DroppedUnfinishedKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("list.CSV", kOld);
    {
        FileReplacement file(path, WriteRules{});
        file.Write("line 1\r\n");
    }
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"list.CSV"});
    FileReplacement file(path, WriteRules{});
    file.Write("line 1\r\n");
    file.Write("line 2\r\n");
    EXPECT_EQ(file.Commit(), WriteOutcome::Written);
    EXPECT_EQ(ReadBytes(path), kNew);
}

TEST(ReadRegularInputFile, RefusesWhatIsNoRegularFileAtOnce) {
    TempFolder folder;
    const std::string fifo = folder.path() + "/fifo.CID";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    for (const std::string& path : {fifo, folder.path(), std::string("/dev/zero")}) {
        EXPECT_TRUE(ThrowsPlatformError([&] { ReadRegularInputFile(path); },
                                        "Cannot open file " + path + ": not a regular file"));
    }
    FileId id;
    const std::string file = folder.File("a.CID", kOld);
    EXPECT_EQ(ReadRegularInputFile(file, &id), kOld);
    EXPECT_EQ(id, *IdOfFile(file));
}

TEST(WriteFileSafely, FullDiskLeavesTheOldFileIntact) {
    testing::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string path = disk.path("full.CID");
    WriteBytes(path, kOld);
    EXPECT_TRUE(ThrowsPlatformError([&] { WriteFileSafely(path, std::string(200 * 1024, 'x')); },
                                    kStreamWriteError));
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(Entries(disk.folder()), std::vector<std::string>{"full.CID"});
}

TEST(UnprivilegedWriteFileSafely, RespectsPermissionsOfFileAndFolder) {
    SKIP_UNLESS_UNPRIVILEGED();
    const auto lockFolder = [](const std::string& d) { ::chmod(d.c_str(), 0555); };
    const WriteCase cases[] = {
        {"read-only file",
         [](const std::string& d) {
             WriteBytes(d + "/ro.CID", kOld);
             ::chmod((d + "/ro.CID").c_str(), 0444);
             return d + "/ro.CID";
         },
         Refusal::CannotCreate},
        // Rewriting it in place would lose it to a full disk or a crash: refused.
        {"writable file in a locked folder",
         [&](const std::string& d) {
             WriteBytes(d + "/rw.CID", kOld);
             lockFolder(d);
             return d + "/rw.CID";
         },
         Refusal::NoNewFileBeside},
        {"new file in a locked folder",
         [&](const std::string& d) {
             lockFolder(d);
             return d + "/new.CID";
         },
         Refusal::CannotCreate},
    };
    for (const WriteCase& c : cases) RunCase(c);
}

TEST(PermissionCases, HoldForAnUnprivilegedUser) {
    testing::ExpectUnprivilegedCasesPass(VEMTRA_FIXTURES);
}

}  // namespace
}  // namespace vemtra
