#include "web/web_server.h"

#include <civetweb.h>

#include <chrono>
#include <cstring>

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
  mg_stop(context_);
  context_ = nullptr;
  mg_exit_library();
}

void WebServer::SetSetup(std::string json) {
  {
    std::lock_guard lock(mutex_);
    if (json == setup_) return;
    setup_ = std::move(json);
    ++setup_serial_;
  }
  sender_wake_.notify_all();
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
  return static_cast<int>(viewers_.size());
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
  // Under the lock the sender writes under, so the setup always comes first.
  std::lock_guard lock(self->mutex_);
  if (self->setup_.empty() || Send(conn, self->setup_)) self->viewers_.insert(conn);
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
  std::lock_guard lock(self->mutex_);
  self->admitted_.erase(conn);
  self->viewers_.erase(const_cast<mg_connection*>(conn));
}

bool WebServer::Send(mg_connection* conn, const std::string& text) {
  mg_lock_connection(conn);
  const int written = mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size());
  mg_unlock_connection(conn);
  return written > 0;
}

void WebServer::SenderLoop() {
  uint64_t frame_seen = 0;
  uint64_t setup_sent = 0;
  WebFrame frame;
  std::unique_lock wait_lock(sender_mutex_);
  while (!stopping_) {
    sender_wake_.wait_for(wait_lock, std::chrono::milliseconds(25));
    if (stopping_) break;
    wait_lock.unlock();
    const bool new_frame = frames_.TakeIfNewer(frame_seen, frame);
    const std::string frame_json = new_frame ? FrameJson(frame) : std::string();
    {
      std::lock_guard lock(mutex_);
      const bool new_setup = setup_serial_ != setup_sent;
      setup_sent = setup_serial_;
      // A viewer that stops taking frames (a phone gone to sleep) is sent
      // nothing more, so the others are not held up by its time-outs; its
      // socket ends with civetweb's own time-out.
      for (auto it = viewers_.begin(); it != viewers_.end();) {
        const bool taken =
            (!new_setup || Send(*it, setup_)) && (!new_frame || Send(*it, frame_json));
        it = taken ? std::next(it) : viewers_.erase(it);
      }
    }
    wait_lock.lock();
  }
}

}  // namespace lumiglow
