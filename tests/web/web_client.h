// A bare HTTP and WebSocket client over a TCP socket to 127.0.0.1, for the
// web remote's tests and benchmark: it sends exactly the bytes it is given,
// malformed ones included.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lumiglow::webtest {

class Connection {
 public:
  // `receive_buffer`: the socket's SO_RCVBUF, set before connecting (0: the
  // system's); a small one lets a client that stops reading fill up fast.
  explicit Connection(int port, int receive_buffer = 0);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Open() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  bool Send(const std::string& bytes);
  // What arrives until the peer closes or `wait` passes without a byte.
  std::string ReadAll(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
  // Up to the end of the response head ("\r\n\r\n"), or empty.
  std::string ReadHead(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
  // One WebSocket frame's payload from the server; empty on close or timeout.
  // Pings met on the way are answered, as a browser does.
  std::string ReadFrame(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
  // True when the peer has closed (a read gives end of file or an error).
  bool PeerClosed(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

 private:
  bool ReadSome(std::string& into, std::chrono::milliseconds wait);
  int fd_ = -1;
  std::string pending_;
};

// "GET PATH HTTP/1.1" with these extra header lines (each ending in \r\n).
std::string Request(const std::string& path, const std::string& host,
                    const std::string& extra = "");
// The status of a response, 0 when there is none.
int StatusOf(const std::string& response);
// The upgrade request for /ws.
std::string Upgrade(const std::string& path, const std::string& host,
                    const std::string& extra = "");
// A client frame: masked as clients must, unless `masked` is false.
std::string Frame(int opcode, const std::string& payload, bool masked = true, bool final = true);
// A client frame with any first byte and any declared length (which need not
// match the payload), masked unless `masked` is false.
std::string RawFrame(uint8_t first, uint64_t declared, const std::string& payload,
                     bool masked = true);

// Opens /ws and reads the 101; false when refused.
bool OpenSocket(Connection& connection, const std::string& path, const std::string& host,
                const std::string& extra = "");

// The token in the address the program prints ("...?token=T"); empty when none.
std::string TokenOf(const std::string& url);

// The state at `place` of a frame's "s" array (kWebControls' order); -999
// when it has none.
int StateInFrame(const std::string& frame, int place);

}  // namespace lumiglow::webtest
