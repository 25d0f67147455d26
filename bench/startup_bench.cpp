#include "startup_bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

extern char** environ;

namespace {

// One run of the program to its end, in milliseconds; negative when it failed.
double RunOnce(std::vector<std::string> args, const std::string& home) {
  // args is taken by value, so its strings give the mutable char* that posix_spawn wants.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The environment is small and fixed, with HOME at the benchmark's folder, so the user's
  // settings and variables do not change the run.
  std::vector<std::string> env_text = {"HOME=" + home, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  // posix_spawn does not search PATH, so argv[0] must be a path. The clock started before this
  // call, so the cost of spawning is counted.
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // Death by a signal or any nonzero exit counts as a failure.
  if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void Report(const char* what, const std::vector<std::string>& args, const std::string& home) {
  constexpr int kRuns = 21;
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double ms = RunOnce(args, home);
    if (ms < 0) {
      std::printf("start-up, %-34s failed\n", what);
      return;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  // With 21 sorted times, index 10 is the median and index 0 is the best.
  std::printf("start-up, %-34s %7.2f ms median, %7.2f ms best (%d runs)\n", what,
              times[kRuns / 2], times[0], kRuns);
}

}  // namespace

void PrintStartupTimes(const char* program) {
  // Both commands share this one home folder.
  const lumiglow::testing::TempFolder folder;
  const std::string home = folder.Path().string();
  Report("lumiglow --version:", {program, "--version"}, home);
  // A fresh home: the render reads the shipped files and creates nothing.
  Report("--headless --offline --cycles 1:", {program, "--headless", "--offline", "--cycles", "1"},
         home);
}
