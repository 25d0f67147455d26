// The keyboard as the hotkeys see it. Read on the worker thread once per cycle.
#pragma once

#include <array>
#include <cstddef>

namespace lumiglow {

enum class HotKey { kShift, kAlt, kF6, kF7, kF8 };

// One reading: each key counts when it is down now, or went down at some
// moment since the previous reading (a tap between two cycles is not lost).
class PressedKeys {
 public:
  bool operator[](HotKey key) const { return keys_[static_cast<int>(key)]; }
  void Set(HotKey key) { keys_[static_cast<int>(key)] = true; }
  PressedKeys& operator|=(const PressedKeys& other) {
    for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i] = keys_[i] || other.keys_[i];
    return *this;
  }

 private:
  std::array<bool, 5> keys_{};
};

class KeyState {
 public:
  virtual ~KeyState() = default;
  // Presses seen since the previous call are forgotten once reported.
  virtual PressedKeys ReadKeys() = 0;
};

}  // namespace lumiglow
