/*
 * Turns the desktop portal's global shortcuts into key state. The constructor connects to a bus,
 * subscribes to the portal's Response, Activated and Deactivated signals, and calls CreateSession;
 * the Response for that request carries the session handle, and BindShortcuts then sends an
 * asynchronous BindShortcuts call whose own Response sets bound_. Serve dispatches every signal on
 * its own thread. OnShortcut writes held_ and latched_ under mutex_, and ReadKeys merges and
 * clears them for the worker.
 */
#include "platform/portal_key_state.h"

#include <systemd/sd-bus.h>

#include <array>
#include <cstring>

namespace lumiglow {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSessionToken = "lumiglow_session";
constexpr const char* kCreateToken = "lumiglow_create";
constexpr const char* kBindToken = "lumiglow_bind";
// sd-bus takes timeouts in microseconds, so this is five seconds.
constexpr auto kCallTimeoutUsec = uint64_t{5'000'000};

struct Shortcut {
  const char* id;
  const char* trigger;  // the XDG shortcuts syntax
  HotKey key;
};

// The order matters: BindShortcuts pairs entry i with the i-th description (preset, mode, effect).
constexpr std::array<Shortcut, 3> kShortcutList = {{
    {"next-preset", "SHIFT+ALT+F6", HotKey::kF6},
    {"next-mode", "SHIFT+ALT+F7", HotKey::kF7},
    {"next-effect", "SHIFT+ALT+F8", HotKey::kF8},
}};

sd_bus* Connect(const std::string& address) {
  sd_bus* bus = nullptr;
  // An empty address means the user's session bus. Otherwise a new connection is made as a bus
  // client to the given address, and any failure while setting it up frees it and gives null.
  if (address.empty()) return sd_bus_open_user(&bus) >= 0 ? bus : nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
      sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

// The portal names a request's object after the caller's unique name, less its
// ':' and with '_' for '.'.
std::string RequestPrefix(sd_bus* bus) {
  const char* unique = nullptr;
  if (sd_bus_get_unique_name(bus, &unique) < 0 || !unique) return {};
  // For example, the unique name ":1.42" becomes "1_42", so the prefix is
  // "/org/freedesktop/portal/desktop/request/1_42/".
  std::string sender = unique[0] == ':' ? unique + 1 : unique;
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/";
}

// The value of `key` in the results of a Response (a{sv}), text or object path.
std::string ResultText(sd_bus_message* message, const char* key) {
  std::string found;
  // Gives an empty string when there is no results array, when the key is absent, or when its
  // value is neither a string nor an object path; entries with other keys have their variant
  // skipped.
  if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) return found;
  while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
    const char* name = nullptr;
    sd_bus_message_read(message, "s", &name);
    const char* value = nullptr;
    if (name && std::strcmp(name, key) == 0 &&
        (sd_bus_message_read(message, "v", "s", &value) > 0 ||
         sd_bus_message_read(message, "v", "o", &value) > 0) &&
        value) {
      found = value;
    } else {
      sd_bus_message_skip(message, "v");
    }
    sd_bus_message_exit_container(message);
  }
  sd_bus_message_exit_container(message);
  return found;
}

}  // namespace

struct PortalKeyState::Handlers {
  static int OnResponse(sd_bus_message* message, void* self, sd_bus_error*);
  static int OnShortcut(sd_bus_message* message, void* self, sd_bus_error*);
};

PortalKeyState::PortalKeyState(const std::string& bus_address, Descriptions descriptions,
                               NotBound not_bound)
    : descriptions_(std::move(descriptions)), not_bound_(std::move(not_bound)) {
  sd_bus* bus = Connect(bus_address);
  // Without a bus, bus_ stays null and no thread starts, so Available() is false.
  if (!bus) return;
  request_prefix_ = RequestPrefix(bus);
  // Listening before asking: the answer may come before the call returns.
  sd_bus_match_signal(bus, nullptr, nullptr, nullptr, kRequest, "Response", Handlers::OnResponse,
                      this);
  sd_bus_match_signal(bus, nullptr, nullptr, kPortalPath, kShortcuts, "Activated",
                      Handlers::OnShortcut, this);
  sd_bus_match_signal(bus, nullptr, nullptr, kPortalPath, kShortcuts, "Deactivated",
                      Handlers::OnShortcut, this);
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // The handle_token makes the request's object path the prefix plus kCreateToken, which
  // OnResponse then recognises.
  const bool asked = sd_bus_message_new_method_call(bus, &call, kPortal, kPortalPath, kShortcuts,
                                                    "CreateSession") >= 0 &&
                     sd_bus_message_append(call, "a{sv}", 2, "handle_token", "s", kCreateToken,
                                           "session_handle_token", "s", kSessionToken) >= 0 &&
                     sd_bus_call(bus, call, kCallTimeoutUsec, &error, &reply) >= 0;
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  if (!asked) {
    // Freeing the bus also drops the signal matches registered above, and bus_ stays null.
    sd_bus_flush_close_unref(bus);
    return;
  }
  bus_ = bus;
  // The thread starts only after bus_ is set, because Serve uses it at once.
  thread_ = std::thread([this] { Serve(); });
}

PortalKeyState::~PortalKeyState() {
  // Serve checks stop_ after each 50 ms wait at most, so the join returns soon after.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // Closing the connection ends the portal session and its shortcuts.
  if (bus_) sd_bus_flush_close_unref(bus_);
}

void PortalKeyState::Serve() {
  while (!stop_) {
    const int processed = sd_bus_process(bus_, nullptr);
    if (processed < 0) break;  // the bus went away: no more shortcuts
    // A positive result means a message was handled and more may be queued, so the loop runs again
    // without waiting; it waits only when idle.
    if (processed == 0) sd_bus_wait(bus_, 50'000);
  }
}

int PortalKeyState::Handlers::OnResponse(sd_bus_message* message, void* self_pointer,
                                         sd_bus_error*) {
  auto* self = static_cast<PortalKeyState*>(self_pointer);
  const char* path = sd_bus_message_get_path(message);
  if (!path || !std::string_view(path).starts_with(self->request_prefix_)) return 0;
  // For example, a path of prefix + "lumiglow_bind" gives the token "lumiglow_bind".
  const std::string_view token = std::string_view(path).substr(self->request_prefix_.size());
  uint32_t response = 2;
  if (sd_bus_message_read(message, "u", &response) < 0) return 0;
  // A successful create without a session handle falls through to not_bound_, just as a refused
  // bind does.
  if (token == kCreateToken) {
    const std::string session = response == 0 ? ResultText(message, "session_handle") : "";
    if (!session.empty()) {
      self->BindShortcuts(session);
      return 0;
    }
  } else if (token == kBindToken) {
    self->bound_ = response == 0;
    if (self->bound_) return 0;
  } else {
    return 0;  // someone else's request
  }
  if (self->not_bound_) self->not_bound_();
  return 0;
}

void PortalKeyState::BindShortcuts(const std::string& session) {
  // The session is stored before the call, so Activated signals for it pass the check in
  // OnShortcut.
  session_ = session;
  sd_bus_message* call = nullptr;
  bool built = sd_bus_message_new_method_call(bus_, &call, kPortal, kPortalPath, kShortcuts,
                                              "BindShortcuts") >= 0 &&
               sd_bus_message_append(call, "o", session.c_str()) >= 0 &&
               sd_bus_message_open_container(call, 'a', "(sa{sv})") >= 0;
  const std::array<const std::string*, 3> texts = {
      &descriptions_.next_preset, &descriptions_.next_mode, &descriptions_.next_effect};
  // The loop stops at the first append that fails, which leaves built false for the steps below.
  for (size_t i = 0; built && i < kShortcutList.size(); ++i) {
    built = sd_bus_message_append(call, "(sa{sv})", kShortcutList[i].id, 2, "description", "s",
                                  texts[i]->c_str(), "preferred_trigger", "s",
                                  kShortcutList[i].trigger) >= 0;
  }
  built = built && sd_bus_message_close_container(call) >= 0 &&
          sd_bus_message_append(call, "sa{sv}", "", 1, "handle_token", "s", kBindToken) >= 0 &&
          sd_bus_call_async(bus_, nullptr, call, nullptr, nullptr, kCallTimeoutUsec) >= 0;
  sd_bus_message_unref(call);
  if (!built && not_bound_) not_bound_();
}

int PortalKeyState::Handlers::OnShortcut(sd_bus_message* message, void* self_pointer,
                                         sd_bus_error*) {
  auto* self = static_cast<PortalKeyState*>(self_pointer);
  const char* session = nullptr;
  const char* id = nullptr;
  if (sd_bus_message_read(message, "os", &session, &id) < 0 || !session || !id) return 0;
  // Signals for any other session are ignored.
  if (self->session_ != session) return 0;
  // One handler serves both signals, and the member name tells a press from a release.
  const bool activated = std::strcmp(sd_bus_message_get_member(message), "Activated") == 0;
  std::lock_guard lock(self->mutex_);
  for (const Shortcut& shortcut : kShortcutList) {
    if (std::strcmp(shortcut.id, id) != 0) continue;
    PressedKeys keys;
    for (HotKey key : {HotKey::kShift, HotKey::kAlt, shortcut.key}) keys.Set(key);
    if (activated) {
      // The press is recorded in latched_ as well as held_, so a release before the next ReadKeys
      // still leaves one reading with the keys.
      self->latched_ |= keys;
      self->held_ |= keys;
    } else {
      // The others stay held; Shift and Alt with them.
      PressedKeys still;
      // held_ is rebuilt from the shortcuts still held. For example, with F6 and F7 held,
      // releasing F6 leaves Shift, Alt and F7.
      for (const Shortcut& other : kShortcutList)
        if (other.key != shortcut.key && self->held_[other.key])
          for (HotKey key : {HotKey::kShift, HotKey::kAlt, other.key}) still.Set(key);
      self->held_ = still;
    }
  }
  return 0;
}

PressedKeys PortalKeyState::ReadKeys() {
  std::lock_guard lock(mutex_);
  PressedKeys pressed = held_;
  pressed |= latched_;
  // Clearing latched_ means each activation shows up in exactly one reading beyond the time it is
  // held.
  latched_ = PressedKeys{};
  return pressed;
}

}  // namespace lumiglow
