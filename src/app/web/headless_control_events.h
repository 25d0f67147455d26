// The control events of a run without a window, for the controls the web
// remote steers: what the window's handlers do, minus the window.
#pragma once

namespace lumiglow {

struct HeadlessSession;
class DeviceStartup;
class KeyboardStartup;
class SourceChooser;

// What the events reach besides the session.
struct HeadlessControlParts {
  KeyboardStartup& keyboard;
  DeviceStartup& devices;
  SourceChooser* sources = nullptr;  // a live capture's source box
};

// After control `number`'s state changed; on the main (user-interface) thread.
void RunHeadlessControlEvent(HeadlessSession& session, const HeadlessControlParts& parts,
                             int number);

}  // namespace lumiglow
