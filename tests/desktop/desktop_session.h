// A desktop of the tests' own: an Xvfb on a free display, the openbox window
// manager and the trayer notification area, as a Linux user's session has
// them. Everything is started in the constructor and ended in the destructor.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumiglow::testing {

class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Empty when the desktop stands; otherwise why it could not be made.
  const std::string& Failure() const { return failure_; }
  const std::string& Display() const { return display_; }

 private:
  pid_t Spawn(const std::vector<std::string>& argv, int display_fd = -1);
  bool WaitFor(const char* what, bool (*ready)(const std::string& display));

  std::string display_;
  std::string failure_;
  std::vector<pid_t> children_;  // ended in reverse order
};

// The programs the desktop needs, missing from PATH (empty: all there).
std::string MissingDesktopPrograms();

}  // namespace lumiglow::testing
