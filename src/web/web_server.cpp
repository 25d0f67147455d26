#include "web/web_server.h"

#include <civetweb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "web/web_page.h"

namespace lumiglow {
namespace {

constexpr std::size_t kMaxCommandLength = 64;

const char* const kSecurityHeaders =
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
    "connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'\r\n"
    "Connection: close\r\n";

int Refuse(mg_connection* conn, int status) {
  const char* text = mg_get_response_code_text(conn, status);
  mg_printf(conn, "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\n%s\r\n%s",
            status, text, std::strlen(text), kSecurityHeaders, text);
  return status;
}

int LogNothing(const mg_connection*, const char*) {
  return 1;
}

}  // namespace

// Its own thread writes to it, so a viewer that stops reading holds up only
// that thread, for as long as a write may wait (request_timeout_ms).
struct WebServer::Viewer {
  mg_connection* conn = nullptr;
  std::thread writer;
  bool taking = true;    // false once a write failed; under mutex_
  bool closing = false;  // under mutex_
};

WebServer::WebServer() = default;

WebServer::~WebServer() {
  Stop();
}

bool WebServer::Start(const GuardSettings& guard, std::string& error) {
  Stop();
  guard_ = guard;
  mg_init_library(0);
  const std::string ports = guard.address.Listening();
  // No document root: nothing but the built-in page is ever served.
  const char* options[] = {"listening_ports",
                           ports.c_str(),
                           "num_threads",
                           "32",
                           "request_timeout_ms",
                           "5000",
                           "max_request_size",
                           "16384",
                           "enable_keep_alive",
                           "no",
                           "websocket_timeout_ms",
                           "10000",
                           "enable_websocket_ping_pong",
                           "yes",
                           nullptr};
  mg_callbacks callbacks{};
  callbacks.log_message = LogNothing;
  context_ = mg_start(&callbacks, this, options);
  if (context_ == nullptr) {
    error = "the web remote cannot listen on " + ports + " (in use, or not this machine's address)";
    mg_exit_library();
    return false;
  }
  mg_set_websocket_handler(context_, "/ws", OnSocketConnect, OnSocketReady, OnSocketData,
                           OnSocketClose, this);
  mg_set_request_handler(context_, "/", OnRequest, this);
  {
    std::lock_guard lock(sender_mutex_);
    stopping_ = false;
  }
  sender_ = std::thread([this] { SenderLoop(); });
  return true;
}

void WebServer::Stop() {
  if (context_ == nullptr) return;
  {
    std::lock_guard lock(sender_mutex_);
    stopping_ = true;
  }
  sender_wake_.notify_all();
  if (sender_.joinable()) sender_.join();
  // Ends every socket, a write that waits included; each close ends its writer.
  mg_stop(context_);
  context_ = nullptr;
  mg_exit_library();
}

void WebServer::SetSetup(std::string json) {
  Text setup = std::make_shared<const std::string>(std::move(json));
  {
    std::lock_guard lock(mutex_);
    if (*setup == *setup_) return;
    setup_ = std::move(setup);
    ++setup_serial_;
  }
  news_.notify_all();
}

std::vector<WebCommand> WebServer::TakeCommands() {
  std::lock_guard lock(mutex_);
  std::vector<WebCommand> taken(commands_.begin(), commands_.end());
  commands_.clear();
  return taken;
}

void WebServer::SetWakeUp(std::function<void()> wake_up) {
  std::lock_guard lock(mutex_);
  wake_up_ = std::move(wake_up);
}

int WebServer::Viewers() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(viewers_.begin(), viewers_.end(),
                                        [](const auto& entry) { return entry.second->taking; }));
}

Verdict WebServer::Check(const mg_connection* conn) const {
  const mg_request_info* info = mg_get_request_info(conn);
  RequestFacts facts;
  facts.method = info->request_method != nullptr ? info->request_method : "";
  facts.query = info->query_string != nullptr ? info->query_string : "";
  facts.content_length = info->content_length;
  for (int i = 0; i < info->num_headers; ++i) {
    const char* name = info->http_headers[i].name;
    const char* value = info->http_headers[i].value;
    // A second Host or Origin is a trick, not a mistake.
    const char** slot = strcasecmp(name, "Host") == 0     ? &facts.host
                        : strcasecmp(name, "Origin") == 0 ? &facts.origin
                        : strcasecmp(name, "Cookie") == 0 ? &facts.cookie
                                                          : nullptr;
    if (slot == nullptr) continue;
    if (*slot != nullptr) return slot == &facts.cookie ? Verdict::kNoToken : Verdict::kBadHost;
    *slot = value;
  }
  return CheckRequest(facts, guard_);
}

int WebServer::OnRequest(mg_connection* conn, void* self_pointer) {
  auto* self = static_cast<WebServer*>(self_pointer);
  const Verdict verdict = self->Check(conn);
  if (verdict != Verdict::kAllow) {
    ++self->refused_;
    return Refuse(conn, StatusOf(verdict));
  }
  const mg_request_info* info = mg_get_request_info(conn);
  const std::string_view path = info->local_uri != nullptr ? info->local_uri : "";
  const WebPageFile* file = FindWebPageFile(path);
  if (file == nullptr) return Refuse(conn, 404);
  // The page hands the token on to its script and socket as a cookie only
  // this remote's address gets.
  std::string cookie;
  if (!self->guard_.token.empty())
    cookie = "Set-Cookie: " + TokenCookieName(self->guard_.address.port) + "=" +
             self->guard_.token + "; HttpOnly; SameSite=Strict; Path=/\r\n";
  mg_printf(conn, "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\n%s%s\r\n",
            file->type, file->body.size(), kSecurityHeaders, cookie.c_str());
  mg_write(conn, file->body.data(), file->body.size());
  return 200;
}

int WebServer::OnSocketConnect(const mg_connection* conn, void* self_pointer) {
  auto* self = static_cast<WebServer*>(self_pointer);
  if (self->Check(conn) != Verdict::kAllow) {
    ++self->refused_;
    return 1;
  }
  std::lock_guard lock(self->mutex_);
  if (static_cast<int>(self->admitted_.size()) >= kMaxViewers) {
    ++self->refused_;
    return 1;
  }
  self->admitted_.insert(conn);
  return 0;
}

void WebServer::OnSocketReady(mg_connection* conn, void* self_pointer) {
  auto* self = static_cast<WebServer*>(self_pointer);
  auto viewer = std::make_unique<Viewer>();
  viewer->conn = conn;
  std::lock_guard lock(self->mutex_);
  try {
    viewer->writer = std::thread([self, taken = viewer.get()] { self->WriterLoop(*taken); });
  } catch (const std::system_error&) {
    return;  // no thread to spare: this viewer is sent nothing
  }
  self->viewers_.emplace(conn, std::move(viewer));
}

int WebServer::OnSocketData(mg_connection*, int bits, char* data, size_t length,
                            void* self_pointer) {
  auto* self = static_cast<WebServer*>(self_pointer);
  const int opcode = bits & 0x0f;
  if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) return 1;
  if (opcode != MG_WEBSOCKET_OPCODE_TEXT || (bits & 0x80) == 0 || length > kMaxCommandLength) {
    ++self->refused_;
    return 0;  // closes the socket
  }
  const auto command = ParseWebCommand(std::string_view(data, length));
  if (!command) {
    ++self->refused_;
    return 0;
  }
  std::function<void()> wake_up;
  {
    std::lock_guard lock(self->mutex_);
    if (self->commands_.size() >= kMaxPendingCommands) return 1;  // a flood loses its tail
    self->commands_.push_back(*command);
    wake_up = self->wake_up_;
  }
  if (wake_up) wake_up();
  return 1;
}

void WebServer::OnSocketClose(const mg_connection* conn, void* self_pointer) {
  auto* self = static_cast<WebServer*>(self_pointer);
  std::unique_ptr<Viewer> viewer;
  {
    std::lock_guard lock(self->mutex_);
    self->admitted_.erase(conn);
    const auto it = self->viewers_.find(conn);
    if (it == self->viewers_.end()) return;
    viewer = std::move(it->second);
    self->viewers_.erase(it);
    viewer->closing = true;
  }
  self->news_.notify_all();
  // civetweb frees the connection once this returns: its writer ends first.
  viewer->writer.join();
}

bool WebServer::Send(mg_connection* conn, const std::string& text) {
  mg_lock_connection(conn);
  const int written = mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size());
  mg_unlock_connection(conn);
  // A cut message would garble every one after it.
  return written == static_cast<int>(text.size());
}

void WebServer::SenderLoop() {
  uint64_t frame_seen = 0;
  WebFrame frame;
  std::unique_lock wait_lock(sender_mutex_);
  while (!stopping_) {
    sender_wake_.wait_for(wait_lock, std::chrono::milliseconds(25));
    if (stopping_) break;
    wait_lock.unlock();
    if (frames_.TakeIfNewer(frame_seen, frame)) {
      Text json = std::make_shared<const std::string>(FrameJson(frame));
      {
        std::lock_guard lock(mutex_);
        frame_ = std::move(json);
        ++frame_serial_;
      }
      news_.notify_all();
    }
    wait_lock.lock();
  }
}

void WebServer::WriterLoop(Viewer& viewer) {
  // The setup goes first, then the newest frame; frames a slow viewer missed
  // are skipped, not queued.
  uint64_t setup_sent = 0;
  uint64_t frame_sent = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    news_.wait(lock, [&] {
      return viewer.closing || setup_serial_ != setup_sent || frame_serial_ != frame_sent;
    });
    if (viewer.closing) return;
    Text setup = setup_serial_ != setup_sent ? setup_ : nullptr;
    Text frame = frame_serial_ != frame_sent ? frame_ : nullptr;
    setup_sent = setup_serial_;
    frame_sent = frame_serial_;
    lock.unlock();
    const bool taken = (setup == nullptr || setup->empty() || Send(viewer.conn, *setup)) &&
                       (frame == nullptr || Send(viewer.conn, *frame));
    lock.lock();
    if (!taken) {
      // Not reading (a phone gone to sleep), or gone: it is sent nothing
      // more, and civetweb's own time-outs end its socket.
      viewer.taking = false;
      return;
    }
  }
}

}  // namespace lumiglow
