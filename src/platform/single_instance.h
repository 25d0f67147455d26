// The single-instance guard: an exclusive flock on a lock file in a folder only
// the user can write. The kernel releases the lock when the process ends, even
// after a crash, so a stale file never blocks a later start. Beside the lock,
// the running copy listens on a local socket; a second start asks it there to
// show its window.
#pragma once

#include <sys/types.h>

#include <string>

namespace lumiglow {

enum class InstanceGuard {
  kFirst,        // this process holds the lock for the rest of its life
  kAnotherRuns,  // a process holding the lock runs already
  kNoGuard,      // no lock could be had safely; start-up goes on unguarded
};

// The folder for the lock and the socket: `runtime_dir` ($XDG_RUNTIME_DIR) when
// it is an absolute path to a folder of the user's own that nobody else may
// write; else `fallback_base`/lumiglow-UID, made 0700 when missing and used only
// under the same conditions. Empty when neither can be used (another user made
// the fallback folder first, or opened it to others).
std::string InstanceFolder(const char* runtime_dir, const std::string& fallback_base = "/tmp");

// The lock file and the socket of `name` in InstanceFolder($XDG_RUNTIME_DIR);
// empty when there is no such folder.
std::string InstanceLockPath(const std::string& name);
std::string InstanceSocketPath(const std::string& name);

// Takes the lock without waiting. On kFirst the descriptor stays open until the
// process ends, and a later call in the same process gives kFirst again. On
// kAnotherRuns the running copy has been asked to show its window. A lock file
// that is not a regular file of the user's own is never used.
InstanceGuard AcquireSingleInstance(const std::string& name);

// Sends the running copy of `name` the request to show its window. False when
// nobody listens (a copy without a window, or none at all).
bool AskRunningCopyToShow(const std::string& name);

// What a second start sends, one line.
inline constexpr char kShowRequest[] = "show\n";

// The running copy's end: call only while holding the lock of `name` (the socket
// file left by a copy that crashed is replaced). Returns a listening,
// non-blocking descriptor, or -1.
int ListenForShowRequests(const std::string& name);
// Takes every waiting request off `listen_fd`; true when there was one.
bool TakeShowRequests(int listen_fd);

}  // namespace lumiglow
