/*
 * Serves the web remote over HTTP and WebSocket from one thread that polls the listener, an
 * eventfd for wake-ups, and every connection. Each connection moves from reading its head to
 * either a viewer socket or an answered, lingering state, and finally to gone, after which the
 * loop erases it. Other threads reach the loop only through state under mutex_ (setup, commands,
 * viewer count, wake-up callback), through frames_, and through the eventfd under wake_mutex_.
 * Stop joins the thread before it touches any connection.
 */
#include "web/web_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "web/web_page.h"
#include "web/web_wire.h"

namespace lumiglow {
namespace {

constexpr std::size_t kMaxCommandLength = kMaxWebCommandLength;
// The poll returns at least this often, so timers and newly published frames are looked at about
// twice per frame period.
constexpr int kPollMs = 25;  // the frames' pace is 50 ms
// How long output may sit unsent before its connection is dropped.
constexpr std::chrono::milliseconds kWriteStall{5000};
// How long an answered connection, its output all sent and its writing side shut, keeps reading
// before it is dropped.
constexpr std::chrono::milliseconds kLinger{1000};
constexpr int kSendBuffer = 128 * 1024;

const char* const kSecurityHeaders =
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
    "connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'\r\n"
    "Connection: close\r\n";

const char* ReasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 421:
      return "Misdirected Request";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
  }
  return "Error";
}

}  // namespace

// One client socket and its buffers, touched by the loop thread, or by Stop once that thread is
// joined. out holds a whole answer or a batch of WebSocket frames, and sent counts how much of it
// is already on the wire; Refill adds to out only once sent reaches its size.
struct WebServer::Connection {
  enum class Stage {
    kHead,    // reading the request head
    kViewer,  // a WebSocket
    kLinger,  // answered: what the client still sends is read and dropped
    kGone,
  };
  int fd = -1;
  uint32_t peer = 0;
  Stage stage = Stage::kHead;
  Clock::time_point opened;
  std::string in;   // at most a head, or a few frames' headers and a command
  std::string out;  // at most one answer, or one setup, one frame and a pong
  std::size_t sent = 0;
  bool close_when_sent = false;
  Clock::time_point last_progress;  // out last shrank, or last became non-empty
  Clock::time_point last_heard;     // a viewer's last frame
  Clock::time_point last_ping;
  Clock::time_point linger_until;
  std::string pong;  // the payload of the newest ping not answered yet
  bool pong_due = false;
  // The setup_serial_ and frame_serial_ this viewer last had queued; a differing serial means
  // something newer to send.
  uint64_t setup_sent = 0;
  uint64_t frame_sent = 0;
};

WebServer::WebServer() = default;

WebServer::~WebServer() {
  Stop();
}

bool WebServer::Start(const GuardSettings& guard, std::string& error) {
  Stop();
  guard_ = guard;
  const std::string where = guard.address.Listening();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(guard.address.port));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  // A restart right after a stop finds the port free, its old connections
  // in TIME_WAIT notwithstanding.
  const bool listening =
      fd >= 0 && ::inet_pton(AF_INET, guard.address.address.c_str(), &address.sin_addr) == 1 &&
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(fd, SOMAXCONN) == 0;
  // inet_pton accepts only a dotted IPv4 address, so a host name also ends up here with this
  // error.
  if (!listening) {
    error = "the web remote cannot listen on " + where + " (" + std::strerror(errno) +
            "; in use, or not this machine's address)";
    if (fd >= 0) ::close(fd);
    return false;
  }
  {
    // Created under wake_mutex_ because Wake, reached from other threads through SetSetup, reads
    // wake_fd_ under the same lock.
    std::lock_guard lock(wake_mutex_);
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  if (wake_fd_ < 0) {
    error = std::string("the web remote cannot start: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  listener_ = fd;
  stopping_ = false;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error& e) {
    error = std::string("the web remote cannot start: ") + e.what();
    ::close(listener_);
    listener_ = -1;
    std::lock_guard lock(wake_mutex_);
    ::close(wake_fd_);
    wake_fd_ = -1;
    return false;
  }
  return true;
}

void WebServer::Stop() {
  // A listener below zero means never started or already stopped, so Stop can run twice, as it
  // does from the destructor after an explicit Stop.
  if (listener_ < 0) return;
  stopping_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
  // The thread is joined, so connections are dropped here with no other thread touching them.
  for (auto& c : connections_) Drop(*c);
  connections_.clear();
  ::close(listener_);
  listener_ = -1;
  {
    std::lock_guard lock(wake_mutex_);
    ::close(wake_fd_);
    wake_fd_ = -1;
  }
  std::lock_guard lock(mutex_);
  viewers_ = 0;
}

void WebServer::Wake() {
  const uint64_t one = 1;
  std::lock_guard lock(wake_mutex_);
  // Full only after 2^64 - 1 wakes that nobody read: never.
  if (wake_fd_ >= 0 && ::write(wake_fd_, &one, sizeof one) < 0) return;
}

void WebServer::SetSetup(std::string json) {
  Text setup = std::make_shared<const std::string>(std::move(json));
  {
    std::lock_guard lock(mutex_);
    // An identical setup changes nothing: no new serial, so no viewer is sent it again, and no
    // wake-up.
    if (*setup == *setup_) return;
    setup_ = std::move(setup);
    ++setup_serial_;
  }
  Wake();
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
  return viewers_;
}

void WebServer::Loop() {
  std::vector<pollfd> polled;
  while (!stopping_) {
    polled.clear();
    // Index 0 is the eventfd, 1 the listener, and i + 2 the connection i; the pass below reads
    // revents by that order.
    polled.push_back({wake_fd_, POLLIN, 0});
    polled.push_back({listener_, POLLIN, 0});
    for (const auto& c : connections_) {
      short events = POLLIN;
      if (c->sent < c->out.size()) events |= POLLOUT;
      polled.push_back({c->fd, events, 0});
    }
    ::poll(polled.data(), polled.size(), kPollMs);
    if (stopping_) break;
    Clock::time_point now = Clock::now();
    // Reading an eventfd resets its count, so one read clears any number of wakes.
    if (polled[0].revents != 0) {
      uint64_t count = 0;
      if (::read(wake_fd_, &count, sizeof count) < 0) count = 0;
    }
    // The connections polled are the first ones; Accept only appends.
    const std::size_t polled_connections = connections_.size();
    // A connection that Receive drops is skipped by Flush. Connections are erased only at the end
    // of the pass, so the indexes stay valid throughout.
    for (std::size_t i = 0; i < polled_connections; ++i) {
      Connection& c = *connections_[i];
      const short revents = polled[i + 2].revents;
      if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) Receive(c, now);
      if ((revents & POLLOUT) != 0 && c.stage != Connection::Stage::kGone) Flush(c, now);
    }
    if (polled[1].revents != 0) Accept(now);

    // The newest frame, as JSON once for all viewers.
    WebFrame frame;
    // frame_ and frame_serial_ are written and read only by this thread, so they need no lock.
    if (frames_.TakeIfNewer(frame_seen_, frame)) {
      frame_ = std::make_shared<const std::string>(FrameJson(frame));
      ++frame_serial_;
    }
    now = Clock::now();
    for (auto& c : connections_) {
      if (c->stage == Connection::Stage::kViewer) Refill(*c, now);
      CheckTimes(*c, now);
    }
    const auto gone = std::remove_if(connections_.begin(), connections_.end(), [](const auto& c) {
      return c->stage == Connection::Stage::kGone;
    });
    connections_.erase(gone, connections_.end());
  }
}

void WebServer::Accept(Clock::time_point now) {
  for (;;) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none left, or out of descriptors: the next poll tries again
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    const uint32_t peer = from.sin_addr.s_addr;
    // Full, for this address or in all: heads already waiting are answered
    // first; then a connection that was answered and only lingers makes room,
    // else the oldest that still has not sent its head. A client that is slow
    // on purpose is always the oldest; a real one has long been answered.
    const auto make_room = [&](bool same_peer) {
      const auto ours = [&](const auto& c) { return !same_peer || c->peer == peer; };
      // Reading pending heads first may answer them, moving them to kLinger or kViewer before a
      // connection is chosen to go.
      for (auto& c : connections_)
        if (c->stage == Connection::Stage::kHead && ours(c)) Receive(*c, now);
      Connection* oldest = nullptr;
      // Only connections with nothing left to send are candidates, lingering ones before heads.
      // Viewers are never dropped to make room, so when every slot is a viewer, the new connection
      // is refused.
      for (const auto stage : {Connection::Stage::kLinger, Connection::Stage::kHead}) {
        for (auto& c : connections_)
          if (c->stage == stage && ours(c) && c->sent == c->out.size() &&
              (oldest == nullptr || c->opened < oldest->opened))
            oldest = c.get();
        if (oldest != nullptr) break;
      }
      if (oldest == nullptr) return false;
      if (oldest->stage == Connection::Stage::kHead) ++refused_;
      Drop(*oldest);
      return true;
    };
    const auto open = [this](uint32_t address) {
      return std::count_if(connections_.begin(), connections_.end(), [&](const auto& c) {
        return c->stage != Connection::Stage::kGone && (address == 0 || c->peer == address);
      });
    };
    // The per-address limit is checked first, and a connection that passes it must still fit the
    // total. Example: with kMaxPerAddress already open from one peer, one of that peer's idle
    // connections is dropped; if none is idle, the new socket is closed at once.
    if ((open(peer) >= kMaxPerAddress && !make_room(true)) ||
        (open(0) >= kMaxConnections && !make_room(false))) {
      ++refused_;
      ::close(fd);
      continue;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->peer = peer;
    c->opened = c->last_progress = now;
    connections_.push_back(std::move(c));
  }
}

void WebServer::Receive(Connection& c, Clock::time_point now) {
  char buffer[4096];
  std::size_t room = sizeof buffer;
  // A head never grows past its limit, a viewer's bytes past a few frames.
  if (c.stage == Connection::Stage::kHead) room = std::min(room, kMaxRequestHead + 1 - c.in.size());
  const ssize_t n = ::recv(c.fd, buffer, room, MSG_DONTWAIT);
  // A read of zero is the peer closing; any error other than would-block or an interrupt drops the
  // connection too.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    Drop(c);
    return;
  }
  if (n < 0) return;
  switch (c.stage) {
    case Connection::Stage::kHead: {
      c.in.append(buffer, static_cast<std::size_t>(n));
      const std::size_t length = RequestHeadLength(c.in);
      // With no end found yet, the connection waits, unless in already holds more than a head may
      // have, which is refused with 431.
      if (length == 0 || length > kMaxRequestHead) {
        if (c.in.size() > kMaxRequestHead) Refuse(c, 431);
        return;
      }
      const std::string head = c.in.substr(0, length);
      c.in.erase(0, length);
      OnHead(c, head, now);
      return;
    }
    case Connection::Stage::kViewer:
      c.in.append(buffer, static_cast<std::size_t>(n));
      OnFrames(c);
      return;
    case Connection::Stage::kLinger:
    case Connection::Stage::kGone:
      return;  // dropped
  }
}

void WebServer::OnHead(Connection& c, std::string_view head, Clock::time_point now) {
  const std::optional<HttpRequest> request = ParseRequestHead(head);
  if (!request) {
    Refuse(c, 400);
    return;
  }
  RequestFacts facts;
  facts.method = request->method;
  facts.query = request->query;
  // A second Host, Origin or Cookie is a trick, not a mistake.
  bool host_twice = false, cookie_twice = false;
  const auto host = request->Header("Host", &host_twice);
  // The Origin's duplicate flag is host_twice too, so a second Host or a second Origin both answer
  // 421, and a second Cookie answers 401.
  const auto origin = request->Header("Origin", &host_twice);
  const auto cookie = request->Header("Cookie", &cookie_twice);
  if (host_twice || cookie_twice) {
    Refuse(c, StatusOf(host_twice ? Verdict::kBadHost : Verdict::kNoToken));
    return;
  }
  const std::string host_text(host.value_or(""));
  const std::string origin_text(origin.value_or(""));
  const std::string cookie_text(cookie.value_or(""));
  facts.host = host ? host_text.c_str() : nullptr;
  facts.origin = origin ? origin_text.c_str() : nullptr;
  facts.cookie = cookie ? cookie_text.c_str() : nullptr;
  // Any framing of a body counts, whatever its length says.
  facts.has_body = request->Header("Transfer-Encoding").has_value();
  // Only a Content-Length of exactly "0" means no body; any other text, even "00", counts as one.
  if (const auto length = request->Header("Content-Length")) {
    facts.has_body = facts.has_body || *length != "0";
  }
  // Every path, the socket included, is checked before it is looked up, so a request without a
  // valid token gets the same refusal whichever path it names.
  const Verdict verdict = CheckRequest(facts, guard_);
  if (verdict != Verdict::kAllow) {
    Refuse(c, StatusOf(verdict));
    return;
  }

  if (request->path == "/ws") {
    const auto upgrade = request->Header("Upgrade");
    const auto connection = request->Header("Connection");
    const std::string accept = WebSocketAccept(request->Header("Sec-WebSocket-Key").value_or(""));
    if (!upgrade || !HeaderHasToken(*upgrade, "websocket") || !connection ||
        !HeaderHasToken(*connection, "upgrade") ||
        request->Header("Sec-WebSocket-Version") != std::optional<std::string_view>("13") ||
        accept.empty()) {
      Refuse(c, 400);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      // The viewer count is shared with Viewers and Stop on other threads, so it is checked and
      // raised under mutex_; Flush or Drop lowers it when the viewer ends.
      if (viewers_ >= kMaxViewers) {
        ++refused_;
        Answer(c, 503, "text/plain; charset=utf-8",
               "Too many pages are watching this remote; close one and reload.\n");
        return;
      }
      ++viewers_;
    }
    c.out +=
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        accept + "\r\n\r\n";
    c.last_progress = c.last_heard = c.last_ping = now;
    c.stage = Connection::Stage::kViewer;
    Flush(c, now);
    // Frames that arrived together with the head are handled now rather than after the next read,
    // unless the flush dropped the connection.
    if (c.stage == Connection::Stage::kViewer && !c.in.empty()) OnFrames(c);
    return;
  }

  const WebPageFile* file = FindWebPageFile(request->path);
  if (file == nullptr) {
    Refuse(c, 404);
    return;
  }
  // A page opened with the token in its address keeps it in a cookie named
  // for the port, which its script and socket then carry; the script takes
  // the token out of the address.
  std::string cookie_header;
  // The cookie is set only when the query held a non-empty token. Since the guard passed, that
  // token matched, and the cookie carries guard_.token. Max-Age is one year in seconds.
  if (!FieldValue(request->query, "token", '&').empty())
    cookie_header = "Set-Cookie: " + TokenCookieName(guard_.address.port) + "=" + guard_.token +
                    "; HttpOnly; SameSite=Strict; Path=/; Max-Age=31536000\r\n";
  Answer(c, 200, file->type, file->body, cookie_header);
}

void WebServer::OnFrames(Connection& c) {
  ClientFrame frame;
  std::vector<WebCommand> taken;
  // Reading stops once a close is queued, so nothing after the client's close frame is handled.
  while (c.stage == Connection::Stage::kViewer && !c.close_when_sent) {
    const FrameRead read = ReadClientFrame(c.in, kMaxCommandLength, frame);
    if (read == FrameRead::kMore) break;
    // Close codes: 1002 for a protocol error, 1009 for a message too big, and 1008 for a command
    // that does not parse. Each ends the connection through Fail.
    if (read == FrameRead::kBad) return Fail(c, 1002);
    if (read == FrameRead::kTooLong) return Fail(c, 1009);
    c.last_heard = Clock::now();
    switch (frame.opcode) {
      case kOpText: {
        const auto command = ParseWebCommand(frame.payload);
        // One bad command ends the socket, and commands already taken from earlier frames of this
        // same read are not queued.
        if (!command) return Fail(c, 1008);
        taken.push_back(*command);
        break;
      }
      case kOpPing:
        c.pong = frame.payload;
        c.pong_due = true;
        break;
      case kOpPong:
        break;
      case kOpClose:
        // The sent part of out is cut away and the unsent rest is kept, so a half-sent frame ends
        // whole before the close frame follows it.
        c.out.erase(0, c.sent);
        c.sent = 0;
        c.out += CloseFrame(1000);
        c.close_when_sent = true;
        break;
    }
  }
  if (taken.empty()) return;
  std::function<void()> wake_up;
  {
    std::lock_guard lock(mutex_);
    for (const WebCommand& command : taken)
      if (commands_.size() < kMaxPendingCommands)
        commands_.push_back(command);  // a flood loses its tail
    wake_up = wake_up_;
  }
  // The callback is copied under the lock and run outside it, so it may call TakeCommands, which
  // takes mutex_ itself.
  if (wake_up) wake_up();
}

void WebServer::Answer(Connection& c, int status, std::string_view type, std::string_view body,
                       const std::string& extra_headers) {
  // Replaces whatever out held; every caller reaches this while the connection is still at its
  // head, with nothing queued yet.
  c.out = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) +
          "\r\nContent-Type: " + std::string(type) +
          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + kSecurityHeaders +
          extra_headers + "\r\n";
  c.out.append(body);
  c.sent = 0;
  c.close_when_sent = true;
  c.stage = Connection::Stage::kLinger;
  c.in.clear();
  c.linger_until = Clock::now() + kWriteStall;
  Flush(c, Clock::now());
}

void WebServer::Refuse(Connection& c, int status) {
  ++refused_;
  const std::string text = std::string(ReasonOf(status)) + "\n";
  Answer(c, status, "text/plain; charset=utf-8", text);
}

void WebServer::Fail(Connection& c, int close_code) {
  // The close frame is a courtesy: sent if it fits now, and the connection
  // ends at once, whatever the client still has on the way.
  ++refused_;
  const std::string close = CloseFrame(close_code);
  // The close frame is sent directly only when nothing is pending, so it never lands in the middle
  // of a half-sent frame.
  if (c.sent == c.out.size() &&
      ::send(c.fd, close.data(), close.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
    c.sent = 0;
  Drop(c);
}

void WebServer::Refill(Connection& c, Clock::time_point now) {
  // Nothing is added while earlier bytes are unsent or a close is queued.
  if (c.sent < c.out.size() || c.close_when_sent) return;
  c.out.clear();
  c.sent = 0;
  // The setup first, then the newest frame; frames a slow viewer missed are
  // skipped, not queued.
  if (c.pong_due) {
    c.out += ServerFrame(kOpPong, c.pong);
    c.pong_due = false;
  }
  {
    std::lock_guard lock(mutex_);
    // SetSetup swaps setup_ from another thread, so it is read under mutex_. The serial is
    // recorded even for an empty setup, so an empty one is never sent.
    if (c.setup_sent != setup_serial_ && !setup_->empty()) c.out += ServerFrame(kOpText, *setup_);
    c.setup_sent = setup_serial_;
  }
  if (c.frame_sent != frame_serial_ && !frame_->empty()) c.out += ServerFrame(kOpText, *frame_);
  c.frame_sent = frame_serial_;
  // A ping every kPingEvery draws the browser's pong, which keeps last_heard fresh for the silence
  // check.
  if (now - c.last_ping >= kPingEvery) {
    c.out += ServerFrame(kOpPing, {});
    c.last_ping = now;
  }
  if (!c.out.empty()) {
    c.last_progress = now;
    Flush(c, now);
  }
}

void WebServer::Flush(Connection& c, Clock::time_point now) {
  while (c.sent < c.out.size()) {
    const ssize_t n =
        ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    // A partial send just loops. Would-block or an interrupt waits for the next POLLOUT, and any
    // other failure, or a send of zero, drops the connection.
    if (n > 0) {
      c.sent += static_cast<std::size_t>(n);
      c.last_progress = now;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    Drop(c);
    return;
  }
  c.out.clear();
  c.sent = 0;
  if (c.close_when_sent) {
    // Answered: what the client still sends is read and dropped for a moment,
    // so that closing does not reset the connection under the answer.
    ::shutdown(c.fd, SHUT_WR);
    if (c.stage == Connection::Stage::kViewer) {
      std::lock_guard lock(mutex_);
      --viewers_;
    }
    c.stage = Connection::Stage::kLinger;
    c.close_when_sent = false;
    c.linger_until = now + kLinger;
  }
}

void WebServer::CheckTimes(Connection& c, Clock::time_point now) {
  switch (c.stage) {
    case Connection::Stage::kHead:
      if (now - c.opened > kHeadDeadline) Drop(c);
      return;
    case Connection::Stage::kViewer:
      // Not reading (a phone gone to sleep), or gone without a word.
      if ((c.sent < c.out.size() && now - c.last_progress > kWriteStall) ||
          now - c.last_heard > kViewerSilence)
        Drop(c);
      return;
    case Connection::Stage::kLinger:
      // With output still pending, the stall clock decides; once everything is sent, the linger
      // deadline does.
      if (c.sent < c.out.size() ? now - c.last_progress > kWriteStall : now > c.linger_until)
        Drop(c);
      return;
    case Connection::Stage::kGone:
      return;
  }
}

void WebServer::Drop(Connection& c) {
  if (c.stage == Connection::Stage::kGone) return;
  if (c.stage == Connection::Stage::kViewer) {
    std::lock_guard lock(mutex_);
    --viewers_;
  }
  ::close(c.fd);
  c.fd = -1;
  c.stage = Connection::Stage::kGone;
  c.in.clear();
  // Buffers are freed now, because the Connection itself lives on until the end of the loop's
  // pass.
  c.in.shrink_to_fit();
  c.out.clear();
  c.out.shrink_to_fit();
}

}  // namespace lumiglow
