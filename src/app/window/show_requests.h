// The running copy's ear for a second start: each request through the local
// socket beside the single-instance lock shows the window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <functional>
#include <string>

namespace lumiglow {

class ShowRequests {
 public:
  // Listens for the requests to the copy named `name` (held by this process);
  // `on_show` runs on the owner's thread for each. Without a socket it does nothing.
  ShowRequests(const std::string& name, QObject* owner, std::function<void()> on_show);
  ~ShowRequests();
  ShowRequests(const ShowRequests&) = delete;
  ShowRequests& operator=(const ShowRequests&) = delete;

  bool Listening() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
  QPointer<QSocketNotifier> notifier_;  // the owner may take it first
};

}  // namespace lumiglow
