// The hotkeys under Wayland, where no program may watch the keyboard: the
// desktop portal's org.freedesktop.portal.GlobalShortcuts binds three
// shortcuts, preferring Shift+Alt+F6, F7 and F8, and the desktop reports them
// as Activated (pressed) and Deactivated (released). A shortcut counts as all
// three of its keys: pressed from Activated to Deactivated, and once more in
// the first reading after an activation however short, so a tap is not lost.
//
// A thread of its own serves the bus connection. ReadKeys: the worker only.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/key_state.h"

struct sd_bus;

namespace lumiglow {

class PortalKeyState : public KeyState {
 public:
  // The shortcuts' descriptions for the desktop's settings (UTF-8).
  struct Descriptions {
    std::string next_preset = "Next preset";
    std::string next_mode = "Next light mode";
    std::string next_effect = "Next effect";
  };
  // Called once, on the connection's thread, when the desktop declines to bind.
  using NotBound = std::function<void()>;

  // `bus_address` as D-Bus writes them ("unix:path=..."); empty for the user's
  // session bus. Asks the portal for a session at once.
  PortalKeyState(const std::string& bus_address, Descriptions descriptions, NotBound not_bound);
  ~PortalKeyState() override;
  PortalKeyState(const PortalKeyState&) = delete;
  PortalKeyState& operator=(const PortalKeyState&) = delete;

  // False when there is no session bus or no GlobalShortcuts portal on it.
  bool Available() const { return bus_ != nullptr; }
  // True once the desktop has bound the shortcuts.
  bool Bound() const { return bound_; }

  PressedKeys ReadKeys() override;

 private:
  struct Handlers;  // the bus's callbacks
  void BindShortcuts(const std::string& session);
  void Serve();

  sd_bus* bus_ = nullptr;
  Descriptions descriptions_;
  NotBound not_bound_;
  std::string request_prefix_;  // our requests' object paths begin with it
  std::string session_;
  std::atomic<bool> bound_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;

  std::mutex mutex_;  // the two below: the connection's thread writes, the worker reads
  PressedKeys held_;
  PressedKeys latched_;
};

}  // namespace lumiglow
