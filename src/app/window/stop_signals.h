// SIGTERM (a session ending, a service manager), SIGINT and SIGHUP (the
// terminal went away) reach the window as a close request, so the settings are
// saved and the lamps switched off as when the user closes the window, instead
// of the process simply dying.
#pragma once

#include <functional>

class QObject;

namespace lumiglow {

// From here on the three signals no longer end the process: each is noted and
// waits for RouteStopSignals. Call first thing in the window's start-up.
void CatchStopSignals();

// Calls `on_stop` on the user-interface thread for each signal, including those
// caught before this call, as soon as the event loop (or a dialog's) runs.
// `owner` keeps the notifier alive; call once, after the application exists.
void RouteStopSignals(QObject* owner, std::function<void()> on_stop);

}  // namespace lumiglow
