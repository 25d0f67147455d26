// The real program running live in a temporary data folder, with its web
// remote on a free port; stopped with SIGTERM, which leaves through the close
// path as closing the window does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace lumiglow::webtest {

// A port nobody listens on just now.
int FreePort();

class LiveProgram {
 public:
  // Runs `binary` with `arguments` in `folder` (made when missing); the trace
  // goes to folder/trace.csv, standard error to folder/stderr.txt.
  // `environment`: "NAME=VALUE" settings added to the program's own.
  LiveProgram(const std::string& binary, const std::filesystem::path& folder,
              const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {});
  ~LiveProgram();

  // Waits for the printed address; empty when none came.
  std::string WaitForUrl(int seconds = 20);
  bool Alive() const;
  // SIGTERM and the exit code (-1 when it did not end by itself in time).
  int Stop();
  pid_t Pid() const { return pid_; }
  std::string Errors() const;
  // The t_ms column of the trace (complete once stopped).
  std::vector<long> CycleTimes() const;
  // Milliseconds since the start, on about the trace's clock.
  long Elapsed() const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int exit_code_ = -1;
  std::chrono::steady_clock::time_point started_;
};

// The value of `key` in a settings file ("KEY = value" lines); "<none>" when absent.
std::string SettingKey(const std::filesystem::path& file, const std::string& key);

// The largest step between neighbouring times that end within [from, to].
long LargestGap(const std::vector<long>& times, long from, long to);

}  // namespace lumiglow::webtest
