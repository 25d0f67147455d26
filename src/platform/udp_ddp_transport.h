// DDP over UDP: one connected datagram socket a strip, its address found by
// the system resolver (so mDNS names such as wled-kitchen.local work where the
// system resolves them) on a thread of its own, since a look-up can take
// seconds and the worker must not wait for it.
//
// Threads: any; calls are serialised inside. The look-up thread outlives the
// transport when it is still inside the resolver at the end.
#pragma once

#include <memory>

#include "outputs/ddp_link.h"

namespace lumiglow {

class UdpDdpTransport : public DdpTransport {
 public:
  UdpDdpTransport();
  ~UdpDdpTransport() override;
  UdpDdpTransport(const UdpDdpTransport&) = delete;
  UdpDdpTransport& operator=(const UdpDdpTransport&) = delete;

  void LookUp(const std::string& host, uint16_t port) override;
  Status Send(const std::vector<std::vector<uint8_t>>& packets) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace lumiglow
