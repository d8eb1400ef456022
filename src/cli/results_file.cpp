#include "cli/results_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "core/platform_error.h"

namespace vemtra::cli {
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closing reports late write errors (some file systems only report a full disk here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The new file takes the final name unless one exists: 0, or the errno (EEXIST when taken).
int MoveIntoPlace(const std::string& temp, const std::string& path) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system without that rename: a second link fails just as atomically when taken.
    if (::link(temp.c_str(), path.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
}

}  // namespace

unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

WriteResult WriteResultsFile(const std::string& path, std::string_view bytes, bool replace,
                             unsigned mode) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (!replace) return WriteResult::Exists;
        if (!S_ISREG(existing.st_mode)) throw PlatformError(CannotCreateFile(path));
    }
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + base.substr(0, NAME_MAX - 16) + ".XXXXXX";
    Descriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) throw PlatformError(CannotCreateFile(path));

    bool written = WriteAll(file.get(), bytes) && ::fchmod(file.get(), mode) == 0;
    // Only a replacement can damage something: its bytes must be on disk before the rename.
    if (written && replace) written = ::fsync(file.get()) == 0;
    written = file.Close() && written;
    if (!written) {
        ::unlink(temp.c_str());
        throw PlatformError(kStreamWriteError);
    }
    if (replace) {
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            ::unlink(temp.c_str());
            throw PlatformError(CannotCreateFile(path));
        }
        return WriteResult::Written;
    }
    const int error = MoveIntoPlace(temp, path);
    if (error == 0) return WriteResult::Written;
    ::unlink(temp.c_str());
    if (error == EEXIST) return WriteResult::Exists;
    throw PlatformError(CannotCreateFile(path));
}

bool SyncFolder(const std::string& folder) {
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return false;
    return ::syncfs(directory.get()) == 0;
}

}  // namespace vemtra::cli
