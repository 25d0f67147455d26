/*
 * Reads a descriptor to its end in 64 KiB blocks into the caller's string, retrying interrupted
 * reads and giving up once the string passes the limit.
 */
#include "settings/read_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace lumiglow {

bool ReadDescriptor(int fd, std::string& out, std::size_t limit) {
  char buffer[65536];
  while (out.size() <= limit) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return false;
}

}  // namespace lumiglow
