/*
 * Runs a private dbus-daemon and, on it, answers the GlobalShortcuts portal's CreateSession and
 * BindShortcuts from a thread of its own. The constructor spawns the daemon and reads its address
 * from a pipe. It then connects, exports the vtable with this object as userdata and takes the
 * portal's well-known name; only then does Serve start. Handlers run inside Serve's sd_bus_process
 * and store the session path and bound shortcuts under mutex_, while Activate and Deactivate queue
 * signals that Serve sends before each dispatch.
 */
#include "fake_global_shortcuts.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace lumiglow::testing {
namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";

// The text options of an a{sv}; the others are skipped.
std::map<std::string, std::string> ReadOptions(sd_bus_message* m) {
  std::map<std::string, std::string> options;
  sd_bus_message_enter_container(m, 'a', "{sv}");
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    const char* value = nullptr;
    sd_bus_message_read(m, "s", &key);
    if (sd_bus_message_read(m, "v", "s", &value) > 0 && key && value) {
      options[key] = value;
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  return options;
}

std::string SenderPart(sd_bus_message* m) {
  // A unique name such as ":1.42" becomes "1_42": the leading colon is dropped and dots turn into
  // underscores.
  std::string sender = sd_bus_message_get_sender(m) + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  return sender;
}

// For sender ":1.42" and handle_token "abc" the result is
// "/org/freedesktop/portal/desktop/request/1_42/abc"; without a token the last part is "t".
std::string RequestPath(sd_bus_message* m, const std::map<std::string, std::string>& options) {
  std::string path = kPath;
  path.append("/request/").append(SenderPart(m)).append("/");
  const auto token = options.find("handle_token");
  path += token != options.end() ? token->second : std::string("t");
  return path;
}

// These adapt sd-bus's handler signature to the class's static handlers; the error argument is not
// used.
int CreateSessionHandler(sd_bus_message* call, void* self, sd_bus_error*) {
  return FakeGlobalShortcuts::OnCreateSession(call, self);
}
int BindShortcutsHandler(sd_bus_message* call, void* self, sd_bus_error*) {
  return FakeGlobalShortcuts::OnBindShortcuts(call, self);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("CreateSession", "a{sv}", "o", CreateSessionHandler, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("BindShortcuts", "oa(sa{sv})sa{sv}", "o", BindShortcutsHandler,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Activated", "osta{sv}", 0),
    SD_BUS_SIGNAL("Deactivated", "osta{sv}", 0),
    SD_BUS_VTABLE_END};

}  // namespace

FakeGlobalShortcuts::FakeGlobalShortcuts(Mode mode) : mode_(mode) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe's write end becomes descriptor 3 in the child, where --print-address=3 writes the bus
  // address ended by a newline.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                  const_cast<char*>("--nofork"), const_cast<char*>("--print-address=3"), nullptr};
  const bool spawned = posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the read loop sees end of file if the daemon exits without
  // printing.
  close(fds[1]);
  if (!spawned) daemon_ = 0;
  char c = 0;
  while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
  close(fds[0]);
  // In kAbsent the bus runs but nobody owns the portal name, so clients find no portal.
  if (address_.empty() || mode_ == Mode::kAbsent) return;

  if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address_.c_str()) < 0 ||
      sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
      sd_bus_add_object_vtable(bus_, nullptr, kPath, kInterface, kVtable, this) < 0 ||
      sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0) < 0) {
    // sd_bus_flush_close_unref returns null, so bus_ is cleared and serving_ stays false.
    bus_ = sd_bus_flush_close_unref(bus_);
    return;
  }
  serving_ = true;
  thread_ = std::thread([this] { Serve(); });
}

FakeGlobalShortcuts::~FakeGlobalShortcuts() {
  // Serve checks stop_ once per pass, and its wait lasts at most 10 ms, which bounds the join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (bus_) sd_bus_flush_close_unref(bus_);
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
}

std::map<std::string, std::string> FakeGlobalShortcuts::Bound() {
  std::lock_guard lock(mutex_);
  return bound_;
}

// Only queues the signal; Serve sends it, so the bus connection is used only on the bus thread.
void FakeGlobalShortcuts::Emit(const char* member, const std::string& id) {
  std::lock_guard lock(mutex_);
  to_emit_.emplace_back(member, id);
}

void FakeGlobalShortcuts::Serve() {
  while (!stop_) {
    {
      std::lock_guard lock(mutex_);
      while (!to_emit_.empty()) {
        // Each signal names the session last stored by CreateSession, with timestamp 0 and empty
        // options.
        const auto& [member, id] = to_emit_.front();
        sd_bus_emit_signal(bus_, kPath, kInterface, member, "osta{sv}", session_.c_str(),
                           id.c_str(), uint64_t{0}, 0);
        to_emit_.pop_front();
      }
    }
    // sd_bus_process returns 0 when nothing was handled; the wait (10'000 microseconds) then keeps
    // queued emits and stop_ seen within about 10 ms.
    if (sd_bus_process(bus_, nullptr) == 0) sd_bus_wait(bus_, 10'000);
  }
}

int FakeGlobalShortcuts::OnCreateSession(sd_bus_message* call, void* self_pointer) {
  auto* self = static_cast<FakeGlobalShortcuts*>(self_pointer);
  const auto options = ReadOptions(call);
  const std::string request = RequestPath(call, options);
  std::string session = kPath;
  session.append("/session/").append(SenderPart(call)).append("/");
  // at throws std::out_of_range when the call carried no session_handle_token.
  session.append(options.at("session_handle_token"));
  {
    std::lock_guard lock(self->mutex_);
    self->session_ = session;
  }
  // The reply comes first, then Response on the request path with code 0 and the session_handle
  // entry.
  sd_bus_reply_method_return(call, "o", request.c_str());
  // As the real portal: the session handle comes as text.
  sd_bus_emit_signal(self->bus_, request.c_str(), "org.freedesktop.portal.Request", "Response",
                     "ua{sv}", uint32_t{0}, 1, "session_handle", "s", session.c_str());
  return 1;
}

int FakeGlobalShortcuts::OnBindShortcuts(sd_bus_message* call, void* self_pointer) {
  auto* self = static_cast<FakeGlobalShortcuts*>(self_pointer);
  const char* session = nullptr;
  sd_bus_message_read(call, "o", &session);
  std::map<std::string, std::string> bound;
  sd_bus_message_enter_container(call, 'a', "(sa{sv})");
  while (sd_bus_message_enter_container(call, 'r', "sa{sv}") > 0) {
    const char* id = nullptr;
    sd_bus_message_read(call, "s", &id);
    const auto options = ReadOptions(call);
    // A shortcut without preferred_trigger is recorded with an empty trigger; a repeated id keeps
    // its last one.
    bound[id] = options.count("preferred_trigger") ? options.at("preferred_trigger") : "";
    sd_bus_message_exit_container(call);
  }
  sd_bus_message_exit_container(call);
  const char* parent = nullptr;
  sd_bus_message_read(call, "s", &parent);
  const auto options = ReadOptions(call);
  const std::string request = RequestPath(call, options);
  {
    std::lock_guard lock(self->mutex_);
    // The whole map is replaced, so Bound shows only the most recent call.
    self->bound_ = bound;
  }
  sd_bus_reply_method_return(call, "o", request.c_str());
  sd_bus_emit_signal(self->bus_, request.c_str(), "org.freedesktop.portal.Request", "Response",
                     "ua{sv}", uint32_t{self->mode_ == Mode::kGrant ? 0u : 1u}, 0);
  return 1;
}

}  // namespace lumiglow::testing
