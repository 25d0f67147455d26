#include "web_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace lumiglow::webtest {

// Any failure in socket or connect leaves fd_ at -1, so callers test Open().
Connection::Connection(int port, int receive_buffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (receive_buffer > 0)
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // tests talk to this machine only
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

bool Connection::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE. The
    // loop covers partial writes, and a result of 0 or less gives up.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool Connection::ReadSome(std::string& into, std::chrono::milliseconds wait) {
  pollfd p{fd_, POLLIN, 0};
  // A timeout, a poll error, end of file or a failed recv all give false, which ends the callers'
  // read loops.
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::string Connection::ReadAll(std::chrono::milliseconds wait) {
  // Bytes that ReadHead or ReadFrame read ahead come first. The clear matters because a moved-from
  // string's contents are unspecified.
  std::string out = std::move(pending_);
  pending_.clear();
  while (ReadSome(out, wait)) {
  }
  return out;
}

std::string Connection::ReadHead(std::chrono::milliseconds wait) {
  std::string& data = pending_;
  while (data.find("\r\n\r\n") == std::string::npos)
    if (!ReadSome(data, wait)) return {};
  // The head keeps its blank line. Whatever follows it, such as a frame sent right after a 101,
  // stays in pending_ for ReadFrame.
  const std::size_t end = data.find("\r\n\r\n") + 4;
  std::string head = data.substr(0, end);
  data.erase(0, end);
  return head;
}

std::string Connection::ReadFrame(std::chrono::milliseconds wait) {
  std::string& data = pending_;
  for (;;) {
    if (data.size() >= 2) {
      // Example: a second byte of 0x7e gives 126, so the length is in the next two bytes. With
      // fewer than four bytes buffered, length stays 126 and head stays 2, the check below fails,
      // and more is read.
      std::size_t length = static_cast<unsigned char>(data[1]) & 0x7f;
      std::size_t head = 2;
      if (length == 126 && data.size() >= 4) {
        length = (static_cast<unsigned char>(data[2]) << 8) | static_cast<unsigned char>(data[3]);
        head = 4;
      } else if (length == 127 && data.size() >= 10) {
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<unsigned char>(data[i]);
        head = 10;
      }
      if ((length < 126 || head > 2) && data.size() >= head + length) {
        const int opcode = static_cast<unsigned char>(data[0]) & 0x0f;
        std::string payload = data.substr(head, length);
        data.erase(0, head + length);
        // Close (8) gives an empty result, like a timeout. A ping (9) gets a pong (10) with the
        // same payload, and any other non-data frame is dropped before the next one is parsed.
        if (opcode == 8) return {};
        if (opcode == 1 || opcode == 2) return payload;
        if (opcode == 9) Send(Frame(10, payload));  // as a browser answers the server's pings
        continue;
      }
    }
    if (!ReadSome(data, wait)) return {};
  }
}

bool Connection::PeerClosed(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd_, POLLIN, 0};
    // Polls in 50 ms steps until the deadline. Data that arrives is read and discarded, so only
    // end of file or an error counts as closed.
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
  }
  return false;
}

std::string Request(const std::string& path, const std::string& host, const std::string& extra) {
  return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n";
}

int StatusOf(const std::string& response) {
  // Example: in "HTTP/1.1 101 ..." the code starts at offset 9, so atoi gives 101.
  if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
  return std::atoi(response.c_str() + 9);
}

std::string Upgrade(const std::string& path, const std::string& host, const std::string& extra) {
  return Request(path, host,
                 "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
                     extra);
}

std::string RawFrame(uint8_t first, uint64_t declared, const std::string& payload, bool masked) {
  std::string out(1, static_cast<char>(first));
  const char mask_bit = masked ? static_cast<char>(0x80) : 0;
  // Only `declared` picks the length encoding; the payload is then written as given, whatever its
  // real size.
  if (declared < 126) {
    out += static_cast<char>(mask_bit | static_cast<char>(declared));
  } else if (declared < 65536) {
    out += static_cast<char>(mask_bit | 126);
    out += static_cast<char>(declared >> 8);
    out += static_cast<char>(declared & 0xff);
  } else {
    out += static_cast<char>(mask_bit | 127);
    for (int shift = 56; shift >= 0; shift -= 8)
      out += static_cast<char>((declared >> shift) & 0xff);
  }
  const char key[4] = {0x0f, 0x33, 0x55, 0x77};
  if (masked) out.append(key, 4);
  for (std::size_t i = 0; i < payload.size(); ++i)
    out += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
  return out;
}

std::string Frame(int opcode, const std::string& payload, bool masked, bool final) {
  std::string out;
  out += static_cast<char>((final ? 0x80 : 0) | opcode);
  const char mask_bit = masked ? static_cast<char>(0x80) : 0;
  // Example: an 8-byte masked payload gives a second byte of 0x88; a 300-byte one gives 0xFE, then
  // 0x01 and 0x2C.
  if (payload.size() < 126) {
    out += static_cast<char>(mask_bit | static_cast<char>(payload.size()));
  } else if (payload.size() < 65536) {
    out += static_cast<char>(mask_bit | 126);
    out += static_cast<char>(payload.size() >> 8);
    out += static_cast<char>(payload.size() & 0xff);
  } else {
    out += static_cast<char>(mask_bit | 127);
    for (int shift = 56; shift >= 0; shift -= 8)
      out += static_cast<char>((payload.size() >> shift) & 0xff);
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  if (masked) out.append(key, 4);
  for (std::size_t i = 0; i < payload.size(); ++i)
    out += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
  return out;
}

bool OpenSocket(Connection& connection, const std::string& path, const std::string& host,
                const std::string& extra) {
  // A failed connect, a failed send or any status other than 101 gives false.
  if (!connection.Open() || !connection.Send(Upgrade(path, host, extra))) return false;
  return StatusOf(connection.ReadHead()) == 101;
}

std::string TokenOf(const std::string& url) {
  // Skips the 7 characters of "?token=", so ".../?token=abc" gives "abc". Everything after it is
  // taken.
  const std::size_t at = url.find("?token=");
  return at == std::string::npos ? std::string() : url.substr(at + 7);
}

// The state at `place` of a frame's "s" array; -999 when it has none.
int StateInFrame(const std::string& frame, int place) {
  // Example: with "s":[4,7,9] and place 2, two commas are skipped and atoi reads 9.
  std::size_t at = frame.find("\"s\":[");
  if (at == std::string::npos) return -999;
  at += 5;
  for (int i = 0; i < place; ++i) at = frame.find(',', at) + 1;
  return std::atoi(frame.c_str() + at);
}

}  // namespace lumiglow::webtest
