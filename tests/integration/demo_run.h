// The program itself, run headless on the demo clip as a user would run it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace lumiglow::testing {

// A live run of the built-in demo (paced as sound plays) in `folder` for
// `cycles` cycles, with a trace in trace.csv; its standard error returned.
inline std::string RunDemo(const std::string& folder, int cycles, std::vector<std::string> args) {
  const std::string error_path = folder + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string binary = LUMIGLOW_BINARY;
  args.insert(args.begin(), {"--headless", "--input", "demo", "--cycles", std::to_string(cycles),
                             "--mode", "4", "--trace", "trace.csv", "--data-dir", "."});
  std::vector<char*> argv = {binary.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::stringstream text;
  text << std::ifstream(error_path).rdbuf();
  return text.str();
}

}  // namespace lumiglow::testing
