#pragma once
// Results files of the production line, written so that nothing is ever half written under the
// final name: the bytes go to a new file in the same folder, which then takes the final name in
// one step. An existing file is replaced only when asked, and then only after the new bytes
// are on disk (a crash leaves the old file or the new one); new files are made durable by one
// SyncFolder at the end of the batch instead of a costly flush each.
#include <string>
#include <string_view>

namespace vemtra::cli {

enum class WriteResult { Written, Exists };

// The permission bits a new file gets (0666 less the umask). Call once before threads start:
// reading the umask means setting it for a moment.
unsigned NewFileMode();

// Throws PlatformError "Cannot create file <path>" or "Stream write error"; returns Exists
// (writing nothing) when path exists and replace is false.
WriteResult WriteResultsFile(const std::string& path, std::string_view bytes, bool replace,
                             unsigned mode);

// Flushes the file system holding folder; false when that failed.
bool SyncFolder(const std::string& folder);

}  // namespace vemtra::cli
