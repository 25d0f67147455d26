// The control events of a run without a window, for the controls the web
// remote steers: what the window's handlers do, minus the window.
#pragma once

namespace lumiglow {

struct HeadlessSession;
class KeyboardStartup;

// After control `number`'s state changed; on the main (user-interface) thread.
void RunHeadlessControlEvent(HeadlessSession& session, KeyboardStartup& keyboard, int number);

}  // namespace lumiglow
