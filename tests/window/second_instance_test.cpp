// Starting the program while it runs: the second process ends at once with
// exit code 0 and no window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/single_instance.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

TEST(SecondInstanceTest, EndsAtOnceWithExitCodeZero) {
  const testing::TempFolder folder;
  const std::string runtime = folder.Path().string();
  const testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime);
  // This process stands for the first instance.
  ASSERT_EQ(AcquireSingleInstance("Lumiglow"), InstanceGuard::kFirst);

  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A second instance must not touch any file, nor make its data folder: look there afterwards.
    chdir(runtime.c_str());
    setenv("HOME", runtime.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    execl(LUMIGLOW_BINARY, LUMIGLOW_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the second instance kept running";
  }
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::printf("second instance ended after %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  // Only the lock file is there: no data folder was made, no settings file written.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(runtime)) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace lumiglow
