#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "scoped_env.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

// Points XDG_RUNTIME_DIR at a fresh folder for the test's lifetime.
class RuntimeFolder {
 public:
  const std::string& Path() const { return path_; }

 private:
  testing::TempFolder folder_;
  std::string path_ = folder_.Path().string();
  testing::ScopedEnv runtime_dir_{"XDG_RUNTIME_DIR", path_};
};

// Runs `body` in a child process and returns its exit code (a process
// holds a lock once, so a second holder must be another process).
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstanceTest, TheLockFileLivesInTheRuntimeFolder) {
  RuntimeFolder runtime;
  EXPECT_EQ(InstanceLockPath("Lumiglow"), runtime.Path() + "/Lumiglow.lock");
  EXPECT_EQ(InstanceSocketPath("Lumiglow"), runtime.Path() + "/Lumiglow.socket");
}

// Where the lock may live: only in a folder nobody else can write.
struct FolderCase {
  const char* label;
  const char* runtime;   // XDG_RUNTIME_DIR; "@" the test's private folder
  mode_t fallback_mode;  // 0: no fallback folder yet
  uid_t fallback_owner;  // for the fallback folder made beforehand
  const char* expected;  // "@runtime", "@fallback" or "" (none)
};

class InstanceFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(InstanceFolderTest, OnlyAFolderOfTheUsersOwn) {
  const FolderCase& c = GetParam();
  RuntimeFolder runtime;  // a private folder, also the base of the fallback
  const std::string base = runtime.Path() + "/tmp";
  std::filesystem::create_directory(base);
  const std::string fallback = base + "/lumiglow-" + std::to_string(getuid());
  if (c.fallback_mode != 0) {
    std::filesystem::create_directory(fallback);
    chmod(fallback.c_str(), c.fallback_mode);
    if (c.fallback_owner != getuid() && chown(fallback.c_str(), c.fallback_owner, -1) != 0)
      GTEST_SKIP() << "making a folder of another user needs root";
  }
  const std::string private_runtime = runtime.Path() + "/run";
  std::filesystem::create_directory(private_runtime);
  chmod(private_runtime.c_str(), 0700);
  const std::string open_runtime = runtime.Path() + "/open";
  std::filesystem::create_directory(open_runtime);
  chmod(open_runtime.c_str(), 01777);
  const std::string given = std::string(c.runtime) == "@"       ? private_runtime
                            : std::string(c.runtime) == "@open" ? open_runtime
                                                                : c.runtime;
  const std::string want = std::string(c.expected) == "@runtime"    ? private_runtime
                           : std::string(c.expected) == "@fallback" ? fallback
                                                                    : "";
  EXPECT_EQ(InstanceFolder(c.runtime[0] ? given.c_str() : nullptr, base), want) << c.label;
  if (want == fallback) {
    struct stat st {};
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstanceFolderTest,
    ::testing::Values(FolderCase{"runtime folder", "@", 0, 0, "@runtime"},
                      FolderCase{"unset: fallback made 0700", "", 0, 0, "@fallback"},
                      FolderCase{"relative runtime path", "relative/path", 0, 0, "@fallback"},
                      FolderCase{"missing runtime folder", "/nonexistent/folder", 0, 0,
                                 "@fallback"},
                      FolderCase{"runtime folder others may write", "@open", 0, 0, "@fallback"},
                      FolderCase{"fallback of our own", "", 0700, getuid(), "@fallback"},
                      FolderCase{"fallback open to others", "", 0777, getuid(), ""},
                      FolderCase{"fallback made by another user", "", 0700, getuid() + 4242, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SingleInstanceTest, ASecondHolderIsTurnedAway) {
  RuntimeFolder runtime;
  EXPECT_EQ(AcquireSingleInstance("GuardA"), InstanceGuard::kFirst);
  // Asking again in the holding process changes nothing.
  EXPECT_EQ(AcquireSingleInstance("GuardA"), InstanceGuard::kFirst);
  EXPECT_EQ(InChild([] { return static_cast<int>(AcquireSingleInstance("GuardA")); }),
            static_cast<int>(InstanceGuard::kAnotherRuns));
  EXPECT_EQ(InChild([] { return static_cast<int>(AcquireSingleInstance("GuardB")); }),
            static_cast<int>(InstanceGuard::kFirst));
}

TEST(SingleInstanceTest, TheLockGoesWithTheProcessEvenAfterACrash) {
  RuntimeFolder runtime;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AcquireSingleInstance("GuardC");
    abort();  // no clean-up at all
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(std::filesystem::exists(runtime.Path() + "/GuardC.lock"));
  EXPECT_EQ(AcquireSingleInstance("GuardC"), InstanceGuard::kFirst);
}

// A lock "file" that is a link, or a file of another user, is never honoured:
// nobody can stop the program from starting by planting one.
TEST(SingleInstanceTest, ALockFileNotOfTheUsersOwnIsNeverHonoured) {
  RuntimeFolder runtime;
  const std::string target = runtime.Path() + "/elsewhere";
  std::ofstream(target).put('x');
  std::filesystem::create_symlink(target, runtime.Path() + "/GuardD.lock");
  EXPECT_EQ(AcquireSingleInstance("GuardD"), InstanceGuard::kNoGuard);
  const std::string foreign = runtime.Path() + "/GuardE.lock";
  std::ofstream(foreign).put('x');
  if (chown(foreign.c_str(), getuid() + 4242, -1) != 0)
    GTEST_SKIP() << "a file of another user needs root";
  // Even held by its owner, the other user's file does not count.
  const int held = open(foreign.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(AcquireSingleInstance("GuardE"), InstanceGuard::kNoGuard);
  close(held);
}

TEST(SingleInstanceTest, ASecondStartAsksTheRunningCopyToShow) {
  RuntimeFolder runtime;
  EXPECT_FALSE(AskRunningCopyToShow("GuardF"));  // nobody listens
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = InstanceSocketPath("GuardF");
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(server, 1), 0);
  ASSERT_EQ(AcquireSingleInstance("GuardF"), InstanceGuard::kFirst);
  EXPECT_EQ(InChild([] { return static_cast<int>(AcquireSingleInstance("GuardF")); }),
            static_cast<int>(InstanceGuard::kAnotherRuns));
  const int client = accept(server, nullptr, nullptr);
  ASSERT_GE(client, 0);
  char line[16] = {};
  EXPECT_EQ(read(client, line, sizeof(line) - 1), 5);
  EXPECT_STREQ(line, kShowRequest);
  close(client);
  close(server);
}

}  // namespace
}  // namespace lumiglow
