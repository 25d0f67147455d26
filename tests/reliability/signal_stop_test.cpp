// Every way a headless run can be stopped from outside leaves through the
// close path: the settings are saved, the trace ends on a whole row, and a
// trace that cannot be written is one line and exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "headless_process.h"
#include "temp_folder.h"

namespace lumiglow::reliability {
namespace {

namespace fs = std::filesystem;

constexpr int kTraceColumns = 4 + 18 + 18;

// True when the text is a header and rows, each a whole line of every column.
::testing::AssertionResult WholeRows(const std::string& trace) {
  if (trace.empty() || trace.back() != '\n')
    return ::testing::AssertionFailure() << "the trace ends inside a row";
  std::istringstream lines(trace);
  int number = 0;
  for (std::string line; std::getline(lines, line); ++number) {
    if (std::count(line.begin(), line.end(), ',') != kTraceColumns - 1)
      return ::testing::AssertionFailure() << "row " << number << " is cut: " << line;
  }
  return ::testing::AssertionSuccess() << number << " rows";
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

::testing::AssertionResult SettingsSaved(const fs::path& data) {
  const std::string settings = ReadWholeFile(data / "setting.dat");
  if (settings.find("RS232 =") == std::string::npos)
    return ::testing::AssertionFailure() << "setting.dat was not written on the way out";
  return ::testing::AssertionSuccess();
}

// A live run of the demo (it never ends by itself), tracing into the folder.
std::vector<std::string> LiveRun(const std::string& trace) {
  return {"--headless", "--input", "demo", "--trace", trace, "--data-dir", "data"};
}

class SignalStopTest : public ::testing::TestWithParam<int> {
 protected:
  testing::TempFolder folder_;
};

TEST_P(SignalStopTest, SavesAndEndsTheTraceOnAWholeRow) {
  HeadlessProcess program(LiveRun("t.csv"), folder_.Path());
  ASSERT_TRUE(WaitForLines(folder_.Path() / "t.csv", 4));
  program.Signal(GetParam());
  const HeadlessEnd end = program.Wait();
  ASSERT_FALSE(end.hung);
  EXPECT_EQ(end.exit_code, 0) << "signal " << end.signal << ": " << end.stderr_text;
  EXPECT_TRUE(SettingsSaved(folder_.Path() / "data"));
  EXPECT_TRUE(WholeRows(ReadWholeFile(folder_.Path() / "t.csv")));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStopTest, ::testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The lamps or the trace read through a pipe by a reader that leaves (as
// `head` does): the run ends as if stopped, with nothing said.
struct GoneReader {
  const char* name;
  bool trace;  // the trace goes into the pipe, else the lamps
};

std::ostream& operator<<(std::ostream& out, const GoneReader& c) { return out << c.name; }

class GoneReaderTest : public ::testing::TestWithParam<GoneReader> {
 protected:
  testing::TempFolder folder_;
};

TEST_P(GoneReaderTest, SavesAndEndsQuietly) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  const bool trace = GetParam().trace;
  HeadlessProcess program(LiveRun(trace ? "/dev/fd/3" : "t.csv"), folder_.Path(),
                          trace ? -1 : pipe_fds[1], trace ? pipe_fds[1] : -1);
  close(pipe_fds[1]);
  // Read a few lines, then go away.
  std::string seen;
  char buffer[4096];
  while (std::count(seen.begin(), seen.end(), '\n') < 3) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  const HeadlessEnd end = program.Wait();
  ASSERT_FALSE(end.hung);
  EXPECT_EQ(end.exit_code, 0) << "signal " << end.signal << ": " << end.stderr_text;
  EXPECT_EQ(end.stderr_text.find("cannot write"), std::string::npos) << end.stderr_text;
  EXPECT_TRUE(SettingsSaved(folder_.Path() / "data"));
}

INSTANTIATE_TEST_SUITE_P(Readers, GoneReaderTest,
                         ::testing::Values(GoneReader{"Lamps", false}, GoneReader{"Trace", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started with standard output closed, the trace would be opened on its number
// and the lamp lines would run into it.
TEST(ClosedStandardOutputTest, LampLinesStayOutOfTheTrace) {
  testing::TempFolder folder;
  HeadlessProcess program({"--headless", "--offline", "--input", "demo", "--trace", "t.csv",
                           "--data-dir", "data"},
                          folder.Path(), HeadlessProcess::kClosed);
  const HeadlessEnd end = program.Wait();
  ASSERT_FALSE(end.hung);
  EXPECT_EQ(end.exit_code, 0) << end.stderr_text;
  EXPECT_TRUE(WholeRows(ReadWholeFile(folder.Path() / "t.csv")));
  EXPECT_FALSE(fs::exists(folder.Path() / "data" / "setting.dat")) << "a render saves nothing";
}

// A trace that cannot be written: the run still saves, says why in one line
// naming the file, and ends with exit code 1.
struct FullTarget {
  const char* name;
  bool small_file_system;  // a 16 kB tmpfs that fills up mid-run, else /dev/full
};

std::ostream& operator<<(std::ostream& out, const FullTarget& c) { return out << c.name; }

class TraceWriteErrorTest : public ::testing::TestWithParam<FullTarget> {
 protected:
  void TearDown() override {
    if (mounted_) umount2(mounted_->c_str(), MNT_DETACH);
  }
  testing::TempFolder folder_;
  std::optional<fs::path> mounted_;
};

TEST_P(TraceWriteErrorTest, SavesSaysWhyAndEndsWithCodeOne) {
  std::string trace = "/dev/full";
  if (GetParam().small_file_system) {
    const fs::path disk = folder_.Path() / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    mounted_ = disk;
    trace = (disk / "t.csv").string();
  }
  // Live, so that the close path saves; 400 rows are far more than 16 kB.
  HeadlessProcess program({"--headless", "--input", "demo", "--cycles", "400", "--trace", trace,
                           "--data-dir", "data"},
                          folder_.Path());
  const HeadlessEnd end = program.Wait();
  ASSERT_FALSE(end.hung);
  EXPECT_EQ(end.exit_code, 1) << "signal " << end.signal << ": " << end.stderr_text;
  EXPECT_NE(end.stderr_text.find("cannot write trace file '" + trace + "': No space left on device\n"),
            std::string::npos)
      << end.stderr_text;
  EXPECT_EQ(Occurrences(end.stderr_text, "cannot write"), 1) << end.stderr_text;
  EXPECT_TRUE(SettingsSaved(folder_.Path() / "data"));
  if (mounted_) {
    EXPECT_TRUE(WholeRows(ReadWholeFile(trace)));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, TraceWriteErrorTest,
                         ::testing::Values(FullTarget{"DevFull", false},
                                           FullTarget{"FullTmpfs", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow::reliability
