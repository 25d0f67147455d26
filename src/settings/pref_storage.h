// The file-system side of preference files: opening with the three attempts,
// reading the whole content, and replacing the content so that neither a
// crash nor a full disk ever leaves a cut-off file.
//
// Only the user's own files are written: a regular file the user running the
// program owns, or one reached through symbolic links that are all the user's
// as well. Root is no exception, so a link planted in a folder root is asked
// to use never leads a save to a system file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/save_report.h"

namespace lumiglow {

struct OpenedPrefFile {
  int fd = -1;
  // Why writes will not be stored (another user's file, no write permission);
  // nothing when they will be.
  std::optional<SaveError> write_block;
  std::string bytes;  // the whole file
};

// Read-write first, then read-only. A file without any write permission bit
// counts as write-protected even for root. Directories, devices, pipes and
// dangling links are not preference files and are never opened: nullopt, as
// for a missing file.
std::optional<OpenedPrefFile> OpenPrefStorage(const std::string& path);

// Writes `bytes` to a new file beside the file `path` names, flushes it and
// renames it over that file, keeping its permissions. When the folder takes no
// new file or the rename fails (a bind-mounted file, a sticky folder), the file
// is rewritten in place, after the space for the new content was reserved, so a
// full disk leaves the old content whole. Nothing when saved, else why not.
std::optional<SaveError> ReplacePrefStorage(const std::string& path, std::string_view bytes);

}  // namespace lumiglow
