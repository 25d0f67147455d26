/*
 * Implements the test DDP receiver. The constructor binds a UDP socket; port 0 takes a free one,
 * which is read back with getsockname. Receive polls until enough frames have come or the deadline
 * passes. It copies each payload into building_ at its offset, and a packet with the push bit
 * closes the frame. building_ lives in the object, so a frame whose packets span two Receive calls
 * is still put together.
 */
#include "integration/ddp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace lumiglow::testing {

DdpListener::DdpListener(const std::string& address, uint16_t port) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  const int reuse = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  // 4 << 20 is a 4 MiB receive buffer, so packets can queue while no Receive is running.
  const int buffer = 4 << 20;
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  socklen_t length = sizeof where;
  // On failure fd_ is -1, so Ok() is false and Port() stays 0.
  if (bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  port_ = ntohs(where.sin_port);
}

DdpListener::~DdpListener() {
  if (fd_ >= 0) close(fd_);
}

std::vector<DdpFrame> DdpListener::Receive(std::size_t count, std::chrono::milliseconds timeout) {
  std::vector<DdpFrame> frames;
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::array<uint8_t, 2048> packet{};
  while (frames.size() < count) {
    // The time left is recomputed each pass. A poll timeout or error ends the wait with fewer
    // frames than asked.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{fd_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t got = recv(fd_, packet.data(), packet.size(), 0);
    // A datagram too short for the 10-byte header is dropped.
    if (got < 10) continue;
    // Bytes 4 to 7 are a big-endian offset, so 00 00 01 2C is 300; bytes 8 and 9 are the payload
    // length.
    const std::size_t offset = (std::size_t{packet[4]} << 24) | (std::size_t{packet[5]} << 16) |
                               (std::size_t{packet[6]} << 8) | packet[7];
    const std::size_t length = (std::size_t{packet[8]} << 8) | packet[9];
    // Checks version 1 in the top two bits of byte 0, byte 2 0x0B, byte 3 1, and a length that
    // matches the datagram and is at most 1440. A failure only marks the frame; the payload is
    // still copied.
    if ((packet[0] & 0xC0) != 0x40 || packet[2] != 0x0B || packet[3] != 1 ||
        length + 10 != static_cast<std::size_t>(got) || length > 1440)
      building_.headers_valid = false;
    // The pixels grow to cover offset plus length, and any gap stays zero.
    if (building_.pixels.size() < offset + length) building_.pixels.resize(offset + length);
    std::copy(packet.begin() + 10, packet.begin() + 10 + static_cast<std::ptrdiff_t>(length),
              building_.pixels.begin() + static_cast<std::ptrdiff_t>(offset));
    // Bit 0 of byte 0 is the push flag. It stamps the frame, hands it over and starts an empty
    // one.
    if (packet[0] & 0x01) {
      building_.pushed = std::chrono::steady_clock::now();
      frames.push_back(std::move(building_));
      building_ = {};
    }
  }
  return frames;
}

}  // namespace lumiglow::testing
