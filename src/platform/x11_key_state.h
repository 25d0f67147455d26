// The hotkeys' view of the X keyboard, on a connection of the worker's own. A
// key counts when it is down at the reading (as XQueryKeymap reported it, at
// most 20 ms before, and the raw events since said), or when it was
// part of a whole Shift+Alt+F6/F7/F8 press since the previous reading: XInput2
// raw events (whichever window has the focus) tell when F6, F7 or F8 went down
// while Shift and Alt were held, so a tap between two cycles is not lost, while
// an Alt+F7 and a Shift+F8 in one cycle do not add up to a hotkey. A server
// without XInput 2.1 gives the keys that are down at the moment of reading only.
//
// Without a display no key is ever pressed. Threads: the worker only (built on
// the user-interface thread before the worker starts).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/key_state.h"
#include "platform/x11_display.h"

namespace lumiglow {

class X11KeyState : public KeyState {
 public:
  // `display_name` as for XOpenDisplay; null means the DISPLAY variable.
  explicit X11KeyState(const char* display_name = nullptr);

  bool Connected() const { return display_.Get() != nullptr; }
  // False when the server lacks XInput 2.1 (taps between readings are lost).
  bool SeesTaps() const { return xinput_opcode_ >= 0; }
  PressedKeys ReadKeys() override;

 private:
  // Reads which keys are down from the server, a round trip; false when the
  // connection broke.
  bool AskServer();
  // The hotkeys among the keys down now.
  PressedKeys HeldKeys() const;
  void MarkKeycode(unsigned keycode, PressedKeys& pressed) const;
  void OnRawKey(unsigned keycode, bool press);

  static constexpr size_t kKeycodes = 256;

  // A live cycle is 50 ms, so every live cycle asks the server afresh.
  static constexpr std::chrono::milliseconds kAskServerEvery{20};

  X11Display display_;
  int xinput_opcode_ = -1;
  std::chrono::steady_clock::time_point last_asked_{};
  // By HotKey: every key code that types one of the key's symbols (both Shift
  // keys, both Alt keys).
  std::array<std::vector<uint8_t>, 5> keycodes_;
  // Which keys are down: the server's last answer, then the raw events since.
  std::array<bool, kKeycodes> down_{};
  PressedKeys latched_;  // whole hotkey presses since the previous reading
};

}  // namespace lumiglow
