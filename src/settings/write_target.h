// Which file a save of a path may write: the path itself when it is the user's
// own regular file (or missing, to be created), or the end of a chain of
// symbolic links that are all the user's and end at the user's own file.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "settings/save_report.h"

namespace lumiglow {

struct WriteTarget {
  std::string path;     // the file itself, links followed
  bool exists = false;  // false: a new file is created at `path`
  struct stat st {};    // when it exists
  std::optional<SaveError> refusal;
};

WriteTarget FindWriteTarget(const std::string& path);

// Whether an open file may be written: a regular file of the user's own.
std::optional<SaveError> CheckOwnRegularFile(const struct stat& st);

}  // namespace lumiglow
