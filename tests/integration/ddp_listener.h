// A DDP receiver on a UDP socket, as a strip controller would be: packets put
// together into frames at the push flag, each with the time it came.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumiglow::testing {

struct DdpFrame {
  std::vector<uint8_t> pixels;  // RGB bytes, by the packets' offsets
  bool headers_valid = true;    // version 1, RGB 8-bit, display 1, lengths as sent
  std::chrono::steady_clock::time_point pushed;
};

class DdpListener {
 public:
  // `address`: numeric IPv4; `port` 0 takes a free one.
  explicit DdpListener(const std::string& address = "127.0.0.1", uint16_t port = 0);
  ~DdpListener();
  DdpListener(const DdpListener&) = delete;
  DdpListener& operator=(const DdpListener&) = delete;

  bool Ok() const { return fd_ >= 0; }
  uint16_t Port() const { return port_; }
  // Frames until `count` have come or `timeout` has passed.
  std::vector<DdpFrame> Receive(std::size_t count, std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  DdpFrame building_;
};

}  // namespace lumiglow::testing
