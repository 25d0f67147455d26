#include "app/headless/lamp_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/engine.h"

namespace lumiglow {

std::string LampLine(const Engine& engine) {
  const SharedState& s = engine.State();
  std::string line;
  for (int c = 1; c <= 18; ++c) {
    line += s.ChannelStates[c] != 0 ? "\u25CF" : "\u00B7";  // lit: a dot, dark: a middle dot
    if (c % 6 == 0 && c < 18) line += ' ';
  }
  // What the sound gives, then the settings that shape it: the input's peak
  // (0..32767), the level bar (--level) and the light mode (--mode).
  line += "  input " + std::to_string(static_cast<int>(s.InputLevel));
  line += "  level " + std::to_string(static_cast<int>(s.MasterLevel));
  line += "  mode " + std::to_string(static_cast<int>(s.LightMode));
  return line;
}

LampDisplay::LampDisplay(bool live)
    : in_place_(isatty(STDOUT_FILENO) == 1), flush_each_(live || in_place_) {}

LampDisplay::~LampDisplay() {
  if (failure_errno_ != 0) return;
  if (in_place_ && shown_) std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool LampDisplay::Show(const Engine& engine) {
  if (failure_errno_ != 0) return false;
  const std::string line = LampLine(engine);
  const bool written = std::fprintf(stdout, in_place_ ? "\r%s\033[K" : "%s\n", line.c_str()) >= 0 &&
                       (!flush_each_ || std::fflush(stdout) == 0);
  if (!written) {
    failure_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  shown_ = true;
  return true;
}

}  // namespace lumiglow
