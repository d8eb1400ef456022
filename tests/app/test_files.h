// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File helpers of the window's tests: the fixtures folder, and the shared file support
// (whole-file reads and writes, a nearly full disk) in Qt's types.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "support/file_bytes.h"
#include "support/small_disk.h"

namespace vemtra::testing {

// The test fixtures; a run as "nobody" is given a copy it may read (VEMTRA_TEST_FIXTURES).
inline QString FixturesFolder() {
    const QByteArray copy = qgetenv("VEMTRA_TEST_FIXTURES");
    return copy.isEmpty() ? QString(VEMTRA_FIXTURES) : QFile::decodeName(copy);
}

// The shared byte reader and writer, in Qt's types.
inline QByteArray ReadBytes(const QString& path) {
    return QByteArray::fromStdString(ReadBytes(QFile::encodeName(path).toStdString()));
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    WriteBytes(QFile::encodeName(path).toStdString(), bytes.toStdString());
}

}  // namespace vemtra::testing
