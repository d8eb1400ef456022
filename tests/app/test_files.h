#pragma once
// File helpers of the window's tests: whole-file reads and writes, and a nearly full disk.
#include <sys/mount.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace vemtra::testing {

// The test fixtures; a run as "nobody" is given a copy it may read (VEMTRA_TEST_FIXTURES).
inline QString FixturesFolder() {
    const QByteArray copy = qgetenv("VEMTRA_TEST_FIXTURES");
    return copy.isEmpty() ? QString(VEMTRA_FIXTURES) : QFile::decodeName(copy);
}

inline QByteArray ReadBytes(const QString& path) {
    if (!QFileInfo(path).isFile()) return QByteArray("<no file>");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// A 64 KiB tmpfs: a write larger than that meets a full disk. mounted() is false where
// mounting is not allowed; the test then skips.
class SmallDisk {
  public:
    SmallDisk() {
        mounted_ =
            folder_.isValid() && ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(),
                                         "tmpfs", 0, "size=64k,mode=0777") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    QString path(const QString& name) const { return folder_.filePath(name); }

  private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

}  // namespace vemtra::testing
