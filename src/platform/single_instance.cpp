#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace lumiglow {
namespace {

// A folder that is the user's own and that no other user may write: nobody
// else can then plant or hold a lock file or a socket there.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string InFolder(const std::string& name, const char* extension) {
  const std::string folder = InstanceFolder(std::getenv("XDG_RUNTIME_DIR"));
  return folder.empty() ? std::string() : folder + "/" + name + extension;
}

std::mutex g_held_mutex;
// Lock path -> the process that holds it (a forked child holds nothing).
std::map<std::string, pid_t> g_held;

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string InstanceFolder(const char* runtime_dir, const std::string& fallback_base) {
  if (runtime_dir != nullptr && runtime_dir[0] == '/' && IsPrivateFolder(runtime_dir))
    return runtime_dir;
  const std::string fallback = fallback_base + "/lumiglow-" + std::to_string(getuid());
  mkdir(fallback.c_str(), 0700);  // fails harmlessly when it exists; checked below
  return IsPrivateFolder(fallback) ? fallback : std::string();
}

std::string InstanceLockPath(const std::string& name) {
  return InFolder(name, ".lock");
}

std::string InstanceSocketPath(const std::string& name) {
  return InFolder(name, ".socket");
}

InstanceGuard AcquireSingleInstance(const std::string& name) {
  const std::string path = InstanceLockPath(name);
  if (path.empty()) return InstanceGuard::kNoGuard;
  std::lock_guard lock(g_held_mutex);
  if (const auto held = g_held.find(path); held != g_held.end() && held->second == getpid())
    return InstanceGuard::kFirst;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return InstanceGuard::kNoGuard;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);  // someone else's file: its lock means nothing to us
    return InstanceGuard::kNoGuard;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    g_held[path] = getpid();  // the descriptor stays open deliberately
    return InstanceGuard::kFirst;
  }
  const bool held = errno == EWOULDBLOCK;
  close(fd);
  if (!held) return InstanceGuard::kNoGuard;
  AskRunningCopyToShow(name);
  return InstanceGuard::kAnotherRuns;
}

bool AskRunningCopyToShow(const std::string& name) {
  sockaddr_un address{};
  if (!SocketAddress(InstanceSocketPath(name), address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Only a socket of the user's own is spoken to; the folder is the user's alone anyway.
  bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  if (sent) {
    const std::size_t length = sizeof(kShowRequest) - 1;
    sent = send(fd, kShowRequest, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
  }
  close(fd);
  return sent;
}

int ListenForShowRequests(const std::string& name) {
  sockaddr_un address{};
  const std::string path = InstanceSocketPath(name);
  if (!SocketAddress(path, address)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  unlink(path.c_str());  // we hold the lock: whatever is there is a dead copy's
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool TakeShowRequests(int listen_fd) {
  bool any = false;
  for (;;) {
    const int client = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return any;
    close(client);  // a connection is the request; what it says does not matter
    any = true;
  }
}

}  // namespace lumiglow
