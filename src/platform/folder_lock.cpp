#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace lumiglow {
namespace {

// The process /proc/locks names as holding a flock on the file `st` describes.
pid_t FlockHolder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream in(line);
    std::string number, kind, mode, access, where;
    pid_t pid = 0;
    if (!(in >> number >> kind >> mode >> access >> pid >> where)) continue;
    if (kind != "FLOCK") continue;
    unsigned major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    char colon1 = 0, colon2 = 0;
    std::istringstream device(where);
    device >> std::hex >> major_number >> colon1 >> minor_number >> colon2 >> std::dec >> inode;
    if (major_number == major(st.st_dev) && minor_number == minor(st.st_dev) && inode == st.st_ino)
      return pid;
  }
  return 0;
}

}  // namespace

FolderLock LockDataFolder(const std::string& folder) {
  FolderLock lock;
  const std::string path = folder + "/" + kFolderLockFile;
  // Read-only: the lock file is never written, whoever owns it; never followed as a link.
  const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return lock;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return lock;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    lock.state = FolderLock::State::kHeld;  // the descriptor stays open until the process ends
    return lock;
  }
  const bool busy = errno == EWOULDBLOCK;
  if (busy) {
    lock.state = FolderLock::State::kInUse;
    lock.holder = FlockHolder(st);
  }
  close(fd);
  return lock;
}

}  // namespace lumiglow
