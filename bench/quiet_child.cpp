#include "quiet_child.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumiglow::bench {

pid_t SpawnQuiet(const std::vector<std::string>& argv) {
  std::vector<char*> args;  // made before fork: the child only calls what is safe there
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

}  // namespace lumiglow::bench
