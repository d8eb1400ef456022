// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a window command; a platform error or running out of memory ends it in the error box,
// and the window goes on.
#include <QFile>
#include <functional>
#include <new>

#include "app/dialogs.h"
#include "core/platform_error.h"

namespace vemtra {

// True when the command ran to its end.
inline bool RunGuarded(Dialogs& dialogs, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const PlatformError& error) {
        dialogs.Error(QFile::decodeName(error.what()));
    } catch (const std::bad_alloc&) {
        dialogs.Error(kOutOfMemory);
    }
    return false;
}

}  // namespace vemtra
