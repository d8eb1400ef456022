// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/platform_error.h"

namespace vemtra {
namespace {

// A descriptor closed on every way out, unless borrowed (standard input).
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd, bool owned = true) : fd_(owned ? fd : -1), borrowed_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return borrowed_; }
    // Closing reports late write errors (some file systems only report a full disk here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
    int borrowed_;
};

// Reads until end of file or until more than the editor's capacity has arrived; returns false
// on a read error.
bool ReadUpToCapacity(int fd, std::size_t expected, std::string& bytes) {
    constexpr std::size_t kLimit = kEditorCapacity + 1;
    bytes.resize(expected < kLimit ? expected + 1 : kLimit);
    std::size_t filled = 0;
    while (filled < kLimit) {
        if (filled == bytes.size()) bytes.resize(std::min(kLimit, bytes.size() * 2 + 4096));
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return true;
}

[[noreturn]] void CannotCreate(const std::string& path) {
    throw PlatformError(CannotCreateFile(path));
}

[[noreturn]] void StreamWriteError() {
    throw PlatformError(kStreamWriteError);
}

bool WriteAll(int fd, std::string_view bytes, bool flush = true) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return !flush || ::fsync(fd) == 0;
}

// The process's umask, read once: reading it means setting it for a moment, which must not
// happen while other threads create files.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

[[noreturn]] void PlantedLink(const std::string& path) {
    throw PlatformError(CannotCreateFile(path) +
                        ": it is a symbolic link of another user in a folder that others may "
                        "write to");
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileId IdOf(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev),
            static_cast<unsigned long long>(info.st_ino)};
}

bool IsInput(const struct stat& info, const WriteRules& rules) {
    return rules.inputs != nullptr &&
           std::binary_search(rules.inputs->begin(), rules.inputs->end(), IdOf(info));
}

// The name the links at path lead to, read link by link (never realpath: the kernel's rule
// for shared folders is applied here, as opening through the link would). A link is followed
// only when its owner is the caller or the folder's owner, or nobody else may write to the
// folder: otherwise another user may have planted it to have a file elsewhere replaced.
std::string FollowLinks(const std::string& given) {
    std::string name = given;
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
        const std::string folder = FolderOf(name);
        struct stat shared {};
        if (hops == 40 || ::stat(folder.c_str(), &shared) != 0) CannotCreate(given);
        if ((shared.st_mode & S_IWOTH) != 0 && link.st_uid != ::geteuid() &&
            link.st_uid != shared.st_uid)
            PlantedLink(given);
        std::string to(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.c_str(), to.data(), to.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= to.size()) CannotCreate(given);
        to.resize(static_cast<std::size_t>(length));
        name = to.front() == '/' ? to : folder + "/" + to;
    }
}

// The bytes of an open file, named path in errors.
std::string ReadOpenFile(const FileDescriptor& file, const struct stat& info,
                         const std::string& path) {
    std::size_t expected = 0;
    if (S_ISREG(info.st_mode)) {
        // Refused by its size alone, before a byte of it is read.
        if (static_cast<unsigned long long>(info.st_size) > kEditorCapacity)
            throw PlatformError(kTextExceedsMemoCapacity);
        expected = static_cast<std::size_t>(info.st_size);
    }
    std::string bytes;
    if (!ReadUpToCapacity(file.get(), expected, bytes)) throw PlatformError(CannotOpenFile(path));
    if (bytes.size() > kEditorCapacity) throw PlatformError(kTextExceedsMemoCapacity);
    return bytes;
}

}  // namespace

std::string ReadInputFile(const std::string& path, Dash dash) {
    const bool standardInput = path == "-" && dash == Dash::StandardInput;
    // Opened as "./-", yet its error names it as given.
    const std::string opened = path == "-" ? "./-" : path;
    const int fd = standardInput ? STDIN_FILENO : ::open(opened.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw PlatformError(CannotOpenFile(path));
    const FileDescriptor file(fd, !standardInput);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode))
        throw PlatformError(CannotOpenFile(path));
    return ReadOpenFile(file, info, path);
}

std::string ReadRegularInputFile(const std::string& path, FileId* id) {
    const std::string opened = path == "-" ? "./-" : path;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    const FileDescriptor file(::open(opened.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) throw PlatformError(CannotOpenFile(path));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw PlatformError(CannotOpenFile(path));
    if (!S_ISREG(info.st_mode)) throw PlatformError(CannotOpenFile(path) + ": not a regular file");
    if (id != nullptr) *id = IdOf(info);
    return ReadOpenFile(file, info, path);
}

LoadedDocument LoadInputDocument(const std::string& path, Dash dash) {
    LoadedDocument loaded;
    loaded.document = SplitDocumentText(ReadInputFile(path, dash));
    if (!IsInFileName(path)) return loaded;
    int replaced = 0;
    try {
        ConvertInDocument(loaded.document, replaced);
    } catch (const PlatformError& error) {
        loaded.stop = error.what();
    }
    loaded.edited = replaced > 0;
    return loaded;
}

std::optional<FileId> IdOfFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdOf(info);
}

FileReplacement::FileReplacement(const std::string& path, const WriteRules& rules)
    : path_(path), rules_(rules) {
    if (path.empty()) CannotCreate(path);
    target_ = rules.atLink == AtLink::Follow ? FollowLinks(path) : path;

    // Checked first: the replacement by rename would succeed over a read-only file or a
    // device node where writing the file itself is refused or meaningless. A link here is
    // one to be replaced itself.
    struct stat existing {};
    existed_ = ::lstat(target_.c_str(), &existing) == 0;
    if (!existed_ && errno != ENOENT) CannotCreate(path);
    const bool file = existed_ && S_ISREG(existing.st_mode);
    link_ = existed_ && S_ISLNK(existing.st_mode);
    if (existed_ && !file && !S_ISLNK(existing.st_mode)) CannotCreate(path);
    if (file && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) CannotCreate(path);
    if (file && IsInput(existing, rules)) {
        throw PlatformError(CannotCreateFile(path) + ": it is one of the inputs");
    }
    if (existed_ && !rules.replace) return;

    const std::string folder = FolderOf(target_);
    const std::string base = target_.substr(target_.rfind('/') + 1);
    temp_ = folder + "/." + base.substr(0, NAME_MAX - 16) + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        if (error == ENOSPC || error == EDQUOT) StreamWriteError();
        // Rewriting the old file in place is no way out: it would be lost to a full disk.
        if (file) throw NoNewFileBeside(path);
        CannotCreate(path);
    }
    if (file) {
        // Keep owner (possible only for root) and permissions of the file being replaced.
        (void)!::fchown(fd_, existing.st_uid, existing.st_gid);
        failed_ = ::fchmod(fd_, existing.st_mode & 07777) != 0;
    } else {
        failed_ = ::fchmod(fd_, NewFileMode()) != 0;
    }
}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void FileReplacement::Write(std::string_view bytes) {
    if (!failed_ && fd_ >= 0) failed_ = !WriteAll(fd_, bytes, false);
}

WriteOutcome FileReplacement::Commit() {
    if (existed_ && !rules_.replace) return WriteOutcome::Exists;
    const bool flush = existed_ || rules_.flushNew;
    bool written = !failed_ && (!flush || ::fsync(fd_) == 0);
    written = ::close(fd_) == 0 && written;
    fd_ = -1;
    if (!written) {
        Discard();
        StreamWriteError();
    }
    // Looked at once more just before: an input may have been linked to the name meanwhile.
    struct stat now {};
    if (::lstat(target_.c_str(), &now) == 0 && S_ISREG(now.st_mode) && IsInput(now, rules_)) {
        Discard();
        throw PlatformError(CannotCreateFile(path_) + ": it is one of the inputs");
    }
    int moved = 0;
    if (rules_.replace) {
        moved = ::rename(temp_.c_str(), target_.c_str());
    } else {
        // Takes the name only while it is free; a file that appeared meanwhile stays.
        moved = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
            // A file system without that rename: a second link is just as exclusive.
            moved = ::link(temp_.c_str(), target_.c_str());
            if (moved == 0) ::unlink(temp_.c_str());
        }
    }
    if (moved == 0) {
        temp_.clear();
        return WriteOutcome::Written;
    }
    const int error = errno;
    Discard();
    if (error == EEXIST && !rules_.replace) return WriteOutcome::Exists;
    // In a sticky folder only the link's owner may replace it: it stays, and so does the file
    // it names.
    if (link_ && (error == EPERM || error == EACCES)) PlantedLink(path_);
    CannotCreate(path_);
}

void WriteFileSafely(const std::string& path, std::string_view bytes) {
    WriteFileSafely(path, bytes, WriteRules{});
}

WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                             const WriteRules& rules) {
    FileReplacement file(path, rules);
    if (file.existed() && !rules.replace) return WriteOutcome::Exists;
    file.Write(bytes);
    return file.Commit();
}

bool FlushFileSystem(const std::string& folder) {
    FileDescriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return false;
    return ::syncfs(directory.get()) == 0;
}

}  // namespace vemtra
