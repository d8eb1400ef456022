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

// A link is saved through: the file it names is replaced, the link stays.
std::string ResolveLink(const std::string& given) {
    struct stat link {};
    if (::lstat(given.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return given;
    char* resolved = ::realpath(given.c_str(), nullptr);
    if (resolved == nullptr) return given;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// When the folder refuses a new file but the file itself may be written, it is rewritten in
// place; only then can a failure leave it damaged.
void WriteInPlace(const std::string& target, std::string_view bytes, const std::string& path) {
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0) CannotCreate(path);
    if (!WriteAll(file.get(), bytes) || !file.Close()) StreamWriteError();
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

void WriteFileSafely(const std::string& path, std::string_view bytes) {
    if (path.empty()) CannotCreate(path);
    const std::string target = ResolveLink(path);

    // Checked first: the replacement by rename would succeed over a read-only file or a
    // device node where writing the file itself is refused or meaningless.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) CannotCreate(path);
    if (exists && (!S_ISREG(existing.st_mode) ||
                   ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        CannotCreate(path);

    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + (slash == std::string::npos ? "/." : ".") +
                       base.substr(0, NAME_MAX - 16) + ".XXXXXX";
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) {
        if (!exists) CannotCreate(path);
        WriteInPlace(target, bytes, path);
        return;
    }

    bool written = WriteAll(file.get(), bytes);
    if (exists) {
        // Keep owner (possible only for root) and permissions of the file being replaced.
        (void)!::fchown(file.get(), existing.st_uid, existing.st_gid);
        ::fchmod(file.get(), existing.st_mode & 07777);
    } else {
        ::fchmod(file.get(), NewFileMode());
    }
    written = file.Close() && written;
    if (!written) {
        ::unlink(temp.c_str());
        StreamWriteError();
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        CannotCreate(path);
    }
}

WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                             const ManyFilesWrite& how) {
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !how.replace) return WriteOutcome::Exists;
    // A replacement goes the careful way, flushed before the rename.
    if (exists) {
        WriteFileSafely(path, bytes);
        return WriteOutcome::Written;
    }
    if (path.empty() || errno != ENOENT) CannotCreate(path);

    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + base.substr(0, NAME_MAX - 16) + ".XXXXXX";
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) CannotCreate(path);
    bool written = WriteAll(file.get(), bytes, false) && ::fchmod(file.get(), NewFileMode()) == 0;
    written = file.Close() && written;
    if (!written) {
        ::unlink(temp.c_str());
        StreamWriteError();
    }
    // Takes the name only while it is free; a file that appeared meanwhile stays.
    int moved = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // A file system without that rename: a second link is just as exclusive.
        moved = ::link(temp.c_str(), path.c_str());
        if (moved == 0) ::unlink(temp.c_str());
    }
    if (moved == 0) return WriteOutcome::Written;
    const int error = errno;
    ::unlink(temp.c_str());
    if (error == EEXIST) return WriteOutcome::Exists;
    CannotCreate(path);
}

bool FlushFileSystem(const std::string& folder) {
    FileDescriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return false;
    return ::syncfs(directory.get()) == 0;
}

}  // namespace vemtra
