// The 18 lamps as one line of text for the terminal, and the display that
// shows it every cycle.
#pragma once

#include <string>

namespace lumiglow {

class Engine;

std::string LampLine(const Engine& engine);

// Shows the lamps on standard output: in place on a terminal, one line per
// cycle otherwise.
class LampDisplay {
 public:
  // `live`: each line goes out as it is made, for a reader watching the run.
  explicit LampDisplay(bool live);
  ~LampDisplay();
  LampDisplay(const LampDisplay&) = delete;
  LampDisplay& operator=(const LampDisplay&) = delete;

  // False once standard output has failed (its reader gone, a full disk):
  // nothing more is shown then, and FailureErrno() says why.
  bool Show(const Engine& engine);
  int FailureErrno() const { return failure_errno_; }

 private:
  bool in_place_;
  bool flush_each_;
  bool shown_ = false;
  int failure_errno_ = 0;
};

}  // namespace lumiglow
