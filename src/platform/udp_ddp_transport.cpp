#include "platform/udp_ddp_transport.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace lumiglow {

struct UdpDdpTransport::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  // The request: host and port, and a number that grows with each one.
  std::string host;
  uint16_t port = 0;
  uint64_t asked = 0;
  uint64_t answered = 0;
  bool stop = false;
  // The answer: a connected socket, or none.
  int fd = -1;
  bool not_found = false;

  ~Shared() {
    if (fd >= 0) close(fd);
  }

  void Run();
};

namespace {

// A datagram socket connected to the first address of `host` that takes one.
// `numeric_only`: an address as written, which never waits for a resolver.
int ConnectedSocket(const std::string& host, uint16_t port, bool numeric_only = false) {
  addrinfo hints{};
  hints.ai_flags = numeric_only ? AI_NUMERICHOST : 0;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace

void UdpDdpTransport::Shared::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return stop || asked != answered; });
    if (stop) return;
    const uint64_t request = asked;
    const std::string wanted_host = host;
    const uint16_t wanted_port = port;
    lock.unlock();
    const int found = ConnectedSocket(wanted_host, wanted_port);
    lock.lock();
    if (stop || request != asked) {
      // A newer request came meanwhile: this answer is stale.
      if (found >= 0) close(found);
      if (stop) return;
      continue;
    }
    answered = request;
    if (found >= 0) {
      if (fd >= 0) close(fd);
      fd = found;
      not_found = false;
    } else {
      not_found = true;
    }
  }
}

UdpDdpTransport::UdpDdpTransport() : shared_(std::make_shared<Shared>()) {
  std::thread([shared = shared_] { shared->Run(); }).detach();
}

UdpDdpTransport::~UdpDdpTransport() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
  }
  shared_->wake.notify_all();
}

void UdpDdpTransport::LookUp(const std::string& host, uint16_t port) {
  {
    std::lock_guard lock(shared_->mutex);
    if (host != shared_->host || port != shared_->port) {
      if (shared_->fd >= 0) close(shared_->fd);
      shared_->fd = -1;
    }
    shared_->host = host;
    shared_->port = port;
    shared_->not_found = false;
    ++shared_->asked;
    // An address as written is ready now: its first frame goes out.
    const int numeric = ConnectedSocket(host, port, true);
    if (numeric >= 0) {
      if (shared_->fd >= 0) close(shared_->fd);
      shared_->fd = numeric;
      shared_->answered = shared_->asked;
      return;
    }
  }
  shared_->wake.notify_all();
}

UdpDdpTransport::Status UdpDdpTransport::Send(const std::vector<std::vector<uint8_t>>& packets) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->fd < 0) return shared_->not_found ? Status::kNotFound : Status::kLookingUp;
  for (const auto& packet : packets) {
    if (send(shared_->fd, packet.data(), packet.size(), MSG_NOSIGNAL) >= 0) continue;
    // A full send buffer drops this frame; the next one comes in 50 ms.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return Status::kSent;
    return Status::kNoAnswer;
  }
  return Status::kSent;
}

}  // namespace lumiglow
