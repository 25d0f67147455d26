// Runs the program as a chosen user with a time limit, and the two users the
// file cases play: the one running the program and another.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumiglow::reliability {

struct User {
  uid_t uid;
  gid_t gid;
};

inline const User kRoot{0, 0};

// An unprivileged account of this machine ("nobody"), when there is one.
inline std::optional<User> Unprivileged() {
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr || entry->pw_uid == 0) return std::nullopt;
  return User{entry->pw_uid, entry->pw_gid};
}

// Why the cases cannot run as `user` here; empty when they can.
inline std::string CannotRunAs(const User& user) {
  if (geteuid() != 0) return "switching users needs root";
  if (user.uid == 0) return {};
  if (access("/usr/bin/setpriv", X_OK) != 0) return "setpriv is not installed";
  // Every folder above the program must let that user through.
  for (std::filesystem::path p = LUMIGLOW_BINARY; p.has_relative_path(); p = p.parent_path()) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
      return "the program cannot be reached by another user (" + p.string() + ")";
    if (p == p.root_path()) break;
  }
  return {};
}

struct RunResult {
  int exit_code = -1;  // -1: killed or did not end in time
  bool timed_out = false;
  std::string errors;  // standard error
};

// The program with `args` after "--headless", as `user`, in `folder`.
inline RunResult RunProgramAs(const User& user, std::vector<std::string> args,
                              const std::filesystem::path& folder,
                              std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::vector<std::string> command;
  if (user.uid != geteuid()) {
    command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user.uid),
               "--regid=" + std::to_string(user.gid), "--clear-groups", "--"};
  }
  command.push_back(LUMIGLOW_BINARY);
  command.push_back("--headless");
  command.insert(command.end(), args.begin(), args.end());

  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // A home of its own, so nothing of the tester's is read or written.
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("DISPLAY");
    std::vector<char*> argv;
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) result.errors.append(buffer, n);
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(err[0], buffer, sizeof buffer)) > 0) result.errors.append(buffer, n);
  close(err[0]);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace lumiglow::reliability
