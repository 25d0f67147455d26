/*
 * Reads a process's or one thread's CPU time from its /proc stat line and turns the user and
 * system clock-tick counts into seconds.
 */
#include "process_cpu.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace lumiglow::bench {

double CpuSeconds(pid_t pid, pid_t thread) {
  std::ifstream in("/proc/" + std::to_string(pid) +
                   (thread ? "/task/" + std::to_string(thread) : std::string()) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces or ')', so fields are counted from the last ')'. A
  // missing file gives empty text, and so -1.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  // Skipping ") " makes the first token field 3, which the loop counts from.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // fields 14 and 15 of the line
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace lumiglow::bench
