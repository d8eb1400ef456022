// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Input files and results files on disk, for every front end: loading an input file into a
// document (read, capacity check, line ends, the IN conversion) and writing a file so that a
// failure never damages the one it replaces. Paths are 8-bit file-system names; the error
// texts (PlatformError) name the path as given.
//   LoadInputDocument("probe.IN") with the bytes "H1\r\nH2\r\nH3\r\nH4\r\n1 2\r\n"
//     -> lines {";1", ";2", ";3", ";4", ";"}, edited, no stop
//   WriteFileSafely("/no/such/folder/x.TXT", "...") -> throws "Cannot create file
//     /no/such/folder/x.TXT"
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input_document.h"
#include "core/platform_error.h"

namespace vemtra {

// How "-" is taken: standard input for the command line, a file of that name for the window.
enum class Dash { StandardInput, FileName };

// A file's identity on disk: two names of one file share it.
struct FileId {
    unsigned long long device = 0, inode = 0;
    auto operator<=>(const FileId&) const = default;
};
// The file a path names (links followed); nullopt when there is none.
std::optional<FileId> IdOfFile(const std::string& path);

// Reads a whole file: "Cannot open file <path>" when it cannot be opened or read (a folder
// included), "Text exceeds memo capacity" when larger than kEditorCapacity (a regular file is
// refused by its size, before it is read).
std::string ReadInputFile(const std::string& path, Dash dash = Dash::StandardInput);

// The production line reads regular files only: a FIFO, a device or a folder is refused at
// once with "Cannot open file <path>: not a regular file" (opened without blocking, then
// looked at), so that one of them cannot hold up the inputs after it. id: the file read.
std::string ReadRegularInputFile(const std::string& path, FileId* id = nullptr);

struct LoadedDocument {
    DocumentText document;
    // The IN conversion replaced lines: the text differs from the file.
    bool edited = false;
    // The error that stopped the IN conversion (empty when none); the lines converted before
    // it stay converted in document.
    std::string stop;
};

// Reads and splits the file; an IN file (by its name) has its header converted. A file that
// cannot be read throws as ReadInputFile does.
LoadedDocument LoadInputDocument(const std::string& path, Dash dash = Dash::StandardInput);

// What a write does with a symbolic link at the name.
enum class AtLink {
    // Saved through, as editors do (a name the user chose): the file it names is replaced, the
    // link stays. Refused for a link of another user in a folder others may write to, where
    // the kernel's rule for shared folders (fs.protected_symlinks) would not follow it either.
    Follow,
    // The link itself is replaced and the file it names left alone (a name the tool made up).
    Replace,
};

struct WriteRules {
    AtLink atLink = AtLink::Follow;
    // An existing file is replaced; when false, it is kept (WriteOutcome::Exists), decided at
    // the final step so that a file appearing meanwhile is not replaced either.
    bool replace = true;
    // A file that replaces nothing is flushed on its own; the production line flushes the
    // file system once at the end instead (a flush costs milliseconds per file).
    bool flushNew = true;
    // Files never replaced: the inputs of the run (sorted).
    const std::vector<FileId>* inputs = nullptr;
};
enum class WriteOutcome { Written, Exists };

// The old file is never rewritten in place: where its folder takes no new file, the write is
// refused with this error (a full disk or a crash in the middle would cut the old file).
class NoNewFileBeside : public PlatformError {
  public:
    explicit NoNewFileBeside(const std::string& path)
        : PlatformError("Cannot replace " + path +
                        ": its folder takes no new file, and rewriting the file in place could "
                        "lose it") {}
};

// A file written piece by piece that replaces the target only when whole: a new file in the
// target's folder, flushed, then renamed over the target, keeping the target's permissions
// (and owner, where allowed). Dropped without Commit, it leaves the target as it was and no
// new file behind. Errors: "Cannot create file <path>" when the target cannot be created or
// replaced (a missing folder, a folder, a read-only file, a device, a refused link, an input),
// NoNewFileBeside, "Stream write error" when not every byte could be written (a full disk).
class FileReplacement {
  public:
    FileReplacement(const std::string& path, const WriteRules& rules);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Something stood at the name when the replacement began (a file or a link).
    bool existed() const { return existed_; }
    // Appends bytes; a failure is told by Commit.
    void Write(std::string_view bytes);
    WriteOutcome Commit();

  private:
    void Discard();
    std::string path_;  // as given: errors name it
    std::string target_;
    std::string temp_;
    WriteRules rules_;
    int fd_ = -1;
    bool existed_ = false;
    bool link_ = false;
    bool failed_ = false;
};

// The whole of bytes at once, as FileReplacement writes it.
void WriteFileSafely(const std::string& path, std::string_view bytes);
WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                             const WriteRules& rules);

// Flushes the file system that holds folder; false when that failed.
bool FlushFileSystem(const std::string& folder);

}  // namespace vemtra
