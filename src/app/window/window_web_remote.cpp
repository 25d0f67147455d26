#include "app/window/window_web_remote.h"

#include <cstdio>

#include "app/window/app_shell.h"
#include "texts/terminal_lines.h"

namespace lumiglow {

// The window's sound-source box tells the page what is heard.
WindowWebRemote::WindowWebRemote(AppShell& shell)
    : shell_(shell), remote_(shell.LightEngine(), std::string(), [this](int number) {
        const bool box = shell_.Ui().Kind(number) == ControlKind::kComboBox;
        shell_.OnControlEvent(ControlEvent{number, box});
      }) {}

void WindowWebRemote::Start(const WebAddress& address) {
  std::string error;
  if (!remote_.Start(address, error)) {
    SayOnTerminal(error);
    return;
  }
  shell_.OfferWebRemote(remote_.Url());
  // The worker's cycle is not the window's to hook: the frame is taken at the
  // same pace from the shared state, which the worker never waits on.
  timer_.setInterval(50);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    remote_.PublishFrame();
    remote_.Service();
  });
  timer_.start();
}

}  // namespace lumiglow
