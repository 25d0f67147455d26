// Programs the integration tests start: spawned without a shell, their output
// thrown away, waited for; the lighting daemon as an ordinary user.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace lumiglow::testing {

// The child's pid, or -1. `folder`: where it starts.
inline pid_t Spawn(std::vector<std::string> args, const std::string& folder = "/") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// The exit code, or -1 when the child did not end by itself.
inline int Wait(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// olad will not run as root: run it (and its tools) as nobody then.
inline std::vector<std::string> AsDaemonUser(std::vector<std::string> args) {
  if (geteuid() != 0) return args;
  args.insert(args.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  return args;
}

inline bool OnPath(const std::string& name) {
  return Wait(Spawn({"sh", "-c", "command -v " + name})) == 0;
}

}  // namespace lumiglow::testing
