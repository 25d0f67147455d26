/*
 * Listens on the named instance's socket and runs on_show on the owner's thread when
 * TakeShowRequests reports a request. The destructor closes the socket and removes its file.
 */
#include "app/window/show_requests.h"

#include <unistd.h>

#include "platform/single_instance.h"

namespace lumiglow {

ShowRequests::ShowRequests(const std::string& name, QObject* owner, std::function<void()> on_show) {
  fd_ = ListenForShowRequests(name);
  path_ = InstanceSocketPath(name);
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, owner);
  QObject::connect(notifier_, &QSocketNotifier::activated, owner,
                   [fd = fd_, on_show = std::move(on_show)] {
                     if (TakeShowRequests(fd)) on_show();
                   });
}

ShowRequests::~ShowRequests() {
  // Through the QPointer this gives null if the owner has already deleted the notifier, and
  // deleting null does nothing.
  delete notifier_.data();
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());  // still ours: the lock is held until the process ends
}

}  // namespace lumiglow
