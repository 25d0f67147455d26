/*
 * Wraps openpty: the constructor keeps the master descriptor and the slave's path, closing its own
 * slave descriptor so that only the program under test holds that end open. Every reader polls the
 * master before reading, so none blocks past its timeout. Read gathers up to a byte count and
 * CountFor drains and counts for a time window, while HasPendingBytes and SlaveClosed only poll.
 * CloseMaster resets the descriptor to -1, so calling it again, or the destructor after it, closes
 * nothing twice.
 */
#include "pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>

namespace lumiglow::testing {

PseudoTerminal::PseudoTerminal() {
  int slave = -1;
  char name[128] = {};
  // If openpty fails, master_ stays -1 and path_ stays empty, which Ok() reports.
  if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
  path_ = name;
  close(slave);
}

void PseudoTerminal::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::vector<uint8_t> PseudoTerminal::Read(std::size_t count, int timeout_ms) {
  std::vector<uint8_t> bytes;
  while (bytes.size() < count) {
    pollfd wait{master_, POLLIN, 0};
    // The timeout applies to each poll, not to the whole call: with count 21 and timeout 50, every
    // wait is at most 50 ms, and the first quiet wait returns whatever has been gathered so far.
    if (poll(&wait, 1, timeout_ms) <= 0 || !(wait.revents & POLLIN)) break;
    uint8_t buffer[256];
    // The read is capped at the bytes still wanted, so nothing past `count` is taken from the
    // master.
    const ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

std::size_t PseudoTerminal::CountFor(std::chrono::milliseconds wait) {
  std::size_t total = 0;
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{master_, POLLIN, 0};
    // A 20 ms poll keeps the loop checking its deadline even when no bytes come.
    if (poll(&ready, 1, 20) <= 0 || !(ready.revents & POLLIN)) continue;
    uint8_t buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) total += static_cast<std::size_t>(n);
  }
  return total;
}

bool PseudoTerminal::HasPendingBytes() {
  pollfd wait{master_, POLLIN, 0};
  return poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN);
}

bool PseudoTerminal::SlaveClosed(int timeout_ms) {
  pollfd wait{master_, POLLIN, 0};
  // POLLHUP comes once no process holds the slave end open.
  return poll(&wait, 1, timeout_ms) > 0 && (wait.revents & POLLHUP);
}

}  // namespace lumiglow::testing
