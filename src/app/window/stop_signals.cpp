/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes written to a socket pair. A QSocketNotifier watches
 * the reading end, so on_stop runs in the event loop and not inside the signal handler.
 */
#include "app/window/stop_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace lumiglow {
namespace {

// The handler writes to end 1 and the event loop reads end 0; -1 means no pair has been made.
int g_signal_pipe[2] = {-1, -1};

// Only an async-signal-safe write here; the event loop does the rest.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

void CatchStopSignals() {
  // Once the pair exists, later calls return here, so the handlers are installed only once.
  if (g_signal_pipe[0] >= 0) return;
  // Non-blocking ends keep the handler's write from ever waiting on a full buffer and let the read
  // loop stop once the socket is empty. If the pair cannot be made, no handlers are installed and
  // the signals keep their default action.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_pipe) != 0)
    return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls that a signal interrupts instead of making them fail.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void RouteStopSignals(QObject* owner, std::function<void()> on_stop) {
  CatchStopSignals();
  if (g_signal_pipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [on_stop = std::move(on_stop)] {
    char bytes[16];
    bool any = false;
    while (read(g_signal_pipe[0], bytes, sizeof(bytes)) > 0) any = true;
    if (any) on_stop();
  });
}

}  // namespace lumiglow
