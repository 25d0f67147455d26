// The hotkeys' view of the X keyboard, on a connection of the worker's own. A
// key counts when XQueryKeymap reports it down, or when an XInput2 raw press of
// it arrived since the previous reading: a tap that falls between two cycles
// is still seen, whichever window has the focus. A server without XInput 2.1
// gives the keys that are down at the moment of reading only.
//
// Without a display no key is ever pressed. Threads: the worker only (built on
// the user-interface thread before the worker starts).
#pragma once

#include <array>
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
  void MarkKeycode(unsigned keycode, PressedKeys& pressed) const;

  X11Display display_;
  int xinput_opcode_ = -1;
  // By HotKey: every key code that types one of the key's symbols (both Shift
  // keys, both Alt keys).
  std::array<std::vector<uint8_t>, 5> keycodes_;
};

}  // namespace lumiglow
