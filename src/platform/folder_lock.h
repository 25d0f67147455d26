// One live run per data folder: an exclusive flock on an empty file in the
// folder, held for the life of the process (the kernel lets go when it ends,
// even after a crash). A run that finds the folder in use learns which process
// holds it. Nothing is written into the lock file, so the folder's files stay
// as they were between runs.
#pragma once

#include <sys/types.h>

#include <string>

namespace lumiglow {

inline constexpr const char* kFolderLockFile = ".lumiglow.lock";

struct FolderLock {
  enum class State {
    kHeld,   // this process holds the folder for the rest of its life
    kInUse,  // another process holds it
    kNone,   // no lock could be had (a read-only folder): the run goes on unguarded
  };
  State state = State::kNone;
  pid_t holder = 0;  // kInUse: the process that holds it, 0 when it cannot be told
};

FolderLock LockDataFolder(const std::string& folder);

}  // namespace lumiglow
