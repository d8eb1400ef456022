// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

namespace vemtra {

// Writes bytes to path so that a failure never damages an existing file: a new file in the
// target's folder replaces the target only once every byte is written and flushed, keeping
// the target's permissions. Throws PlatformError "Cannot create file <path>" when the target
// cannot be created or replaced, "Stream write error" when not every byte could be written.
void WriteFileSafely(const QString& path, const QByteArray& bytes);

}  // namespace vemtra
