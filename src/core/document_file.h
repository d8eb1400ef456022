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
#include <string>
#include <string_view>

#include "core/input_document.h"

namespace vemtra {

// How "-" is taken: standard input for the command line, a file of that name for the window.
enum class Dash { StandardInput, FileName };

// Reads a whole file: "Cannot open file <path>" when it cannot be opened or read (a folder
// included), "Text exceeds memo capacity" when larger than kEditorCapacity (a regular file is
// refused by its size, before it is read).
std::string ReadInputFile(const std::string& path, Dash dash = Dash::StandardInput);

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

// Writes bytes to path: a new file in the target's folder, flushed, then renamed over the
// target, keeping the target's permissions (and owner, where allowed); a link is written
// through. When the folder refuses a new file but the target may be written, it is rewritten in
// place. Throws "Cannot create file <path>" when the target cannot be created or replaced (a
// missing folder, a folder, a read-only file, a device), "Stream write error" when not every
// byte could be written (a full disk); the old file is then intact and no new file is left.
void WriteFileSafely(const std::string& path, std::string_view bytes);

// For many files at once (the production line): never over an existing file unless asked,
// decided at the final step so that a file appearing meanwhile is not replaced either; and a
// new file (one that replaces nothing, so nothing can be damaged) not flushed on its own, the
// caller flushing the file system once at the end (a flush costs milliseconds per file).
struct ManyFilesWrite {
    bool replace = false;
};
enum class WriteOutcome { Written, Exists };
WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                             const ManyFilesWrite& how);

// Flushes the file system that holds folder; false when that failed.
bool FlushFileSystem(const std::string& folder);

}  // namespace vemtra
