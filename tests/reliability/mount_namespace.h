// Runs a piece of a test in a child process with a mount namespace of its
// own, so it can mount a small tmpfs or bind-mount a file without touching
// the machine's mounts.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace lumiglow::reliability {

struct IsolatedResult {
  std::string skip;    // why it could not run; empty when it ran
  std::string report;  // what the body returned: empty when all was well
};

// The body's text comes back through a pipe; the child ends with _exit, so no
// test framework state of the parent runs twice.
inline IsolatedResult InMountNamespace(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) return {"no pipe", {}};
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    std::string text;
    if (unshare(CLONE_NEWNS) != 0) {
      text = "S this machine gives no mount namespace";
    } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      text = "S the mounts cannot be made private";
    } else {
      text = "R" + body();
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(ends[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (text.empty()) return {{}, "the child ended without a word"};
  if (text[0] == 'S') return {text.substr(2), {}};
  return {{}, text.substr(1)};
}

// Mounts a tmpfs of `kilobytes` at `folder`; the mount goes with the namespace.
inline bool MountTmpfs(const std::string& folder, int kilobytes) {
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

}  // namespace lumiglow::reliability
