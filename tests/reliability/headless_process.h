// The real program run as a child in a folder of the test's own, with its
// standard output (and optionally a descriptor 3) wired where a case needs it,
// its standard error kept in a file, and its peak memory taken when it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumiglow::reliability {

struct HeadlessEnd {
  std::optional<int> exit_code;  // nothing when it died of a signal or had to be killed
  int signal = 0;                // the signal it died of
  bool hung = false;             // still running at the deadline, then killed
  long peak_rss_kb = 0;
  std::string stderr_text;
};

class HeadlessProcess {
 public:
  // For `stdout_fd`: the program starts with its standard output closed.
  static constexpr int kClosed = -2;

  // Runs the program with `args` in `dir`. `stdout_fd` (else /dev/null) becomes
  // its standard output and `fd3`, when given, its descriptor 3; both stay open
  // here too, for the caller to close.
  HeadlessProcess(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  int stdout_fd = -1, int fd3 = -1);
  ~HeadlessProcess();
  HeadlessProcess(const HeadlessProcess&) = delete;
  HeadlessProcess& operator=(const HeadlessProcess&) = delete;

  void Signal(int signal_number);
  // Waits for the end; past `limit` the program is killed and counted as hung.
  HeadlessEnd Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  pid_t pid_ = -1;
  std::filesystem::path stderr_path_;
};

// Waits until the file holds at least `lines` line ends; false at the deadline.
bool WaitForLines(const std::filesystem::path& file, int lines,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace lumiglow::reliability
