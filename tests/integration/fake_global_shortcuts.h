// A private session bus (its own dbus-daemon) with a small stand-in for the
// desktop portal's org.freedesktop.portal.GlobalShortcuts: it creates
// sessions, binds shortcuts (granting or declining them), records what it was
// asked for and emits Activated and Deactivated when the test says so.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct sd_bus;
struct sd_bus_message;

namespace lumiglow::testing {

class FakeGlobalShortcuts {
 public:
  enum class Mode { kGrant, kDecline, kAbsent };  // kAbsent: the bus without a portal

  explicit FakeGlobalShortcuts(Mode mode = Mode::kGrant);
  ~FakeGlobalShortcuts();
  FakeGlobalShortcuts(const FakeGlobalShortcuts&) = delete;
  FakeGlobalShortcuts& operator=(const FakeGlobalShortcuts&) = delete;

  // Empty when the bus could not be started (the tests then skip).
  const std::string& Address() const { return address_; }
  bool Serving() const { return serving_; }

  // Shortcut id -> preferred trigger, as the last BindShortcuts asked.
  std::map<std::string, std::string> Bound();
  void Activate(const std::string& id) { Emit("Activated", id); }
  void Deactivate(const std::string& id) { Emit("Deactivated", id); }

  // The portal's two methods (called on the bus thread).
  static int OnCreateSession(sd_bus_message* call, void* self);
  static int OnBindShortcuts(sd_bus_message* call, void* self);

 private:
  void Emit(const char* member, const std::string& id);
  void Serve();

  Mode mode_;
  pid_t daemon_ = 0;
  std::string address_;
  sd_bus* bus_ = nullptr;
  std::atomic<bool> serving_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;

  std::mutex mutex_;
  std::string session_;
  std::map<std::string, std::string> bound_;
  std::deque<std::pair<const char*, std::string>> to_emit_;
};

}  // namespace lumiglow::testing
