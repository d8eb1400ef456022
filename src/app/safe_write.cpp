// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/platform_error.h"

namespace vemtra {
namespace {

[[noreturn]] void CannotCreate(const QString& path) {
    throw PlatformError(CannotCreateFile(QFile::encodeName(path).toStdString()));
}

[[noreturn]] void StreamWriteError() {
    throw PlatformError(kStreamWriteError);
}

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

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= written;
    }
    return ::fsync(fd) == 0;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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
void WriteInPlace(const std::string& target, const QByteArray& bytes, const QString& path) {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0) CannotCreate(path);
    if (!WriteAll(file.get(), bytes) || !file.Close()) StreamWriteError();
}

}  // namespace

void WriteFileSafely(const QString& path, const QByteArray& bytes) {
    const std::string given = QFile::encodeName(path).toStdString();
    if (given.empty()) CannotCreate(path);
    const std::string target = ResolveLink(given);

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
    Descriptor file(::mkostemp(temp.data(), O_CLOEXEC));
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

}  // namespace vemtra
