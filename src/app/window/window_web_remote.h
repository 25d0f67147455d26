// The web remote beside the window: frames taken every 50 ms on the
// user-interface thread, and each command carried out there as the window's
// own control event, so the widgets, files and devices follow as if the user
// had moved the control in the window.
#pragma once

#include <QTimer>
#include <memory>
#include <string>

#include "web/web_address.h"
#include "web/web_remote.h"

namespace lumiglow {

class AppShell;

class WindowWebRemote {
 public:
  explicit WindowWebRemote(AppShell& shell);
  // After the shell's start-up; prints its address or why it could not start.
  void Start(const WebAddress& address);
  WebRemote& Remote() { return remote_; }

 private:
  AppShell& shell_;
  WebRemote remote_;
  QTimer timer_;
};

}  // namespace lumiglow
