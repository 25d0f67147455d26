// A pseudo-terminal whose slave end is left for the serial link to open by its
// path, as the RS232 key would name it; the test reads the master end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumiglow::testing {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal() { CloseMaster(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  void CloseMaster();
  bool Ok() const { return master_ >= 0; }
  const std::string& Path() const { return path_; }

  // Up to `count` bytes, waiting at most `timeout_ms` for each read.
  std::vector<uint8_t> Read(std::size_t count, int timeout_ms = 2000);
  // How many bytes arrive within `wait`.
  std::size_t CountFor(std::chrono::milliseconds wait);
  bool HasPendingBytes();
  // The slave end has no opener left: the link closed it.
  bool SlaveClosed(int timeout_ms = 2000);

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace lumiglow::testing
