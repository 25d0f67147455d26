// The window's two ways out: the tray menu's exit item and the window's close
// request, each the core's; the end of the same pass sends the all-off
// sequence and ends the loop.
#include "app/window/app_shell.h"

namespace lumiglow {

void AppShell::SaveOnExit() {
  core_.SaveOnExit();
  exit_requested_ = true;
}

void AppShell::SaveOnClose() {
  core_.SaveOnClose(Position(), options_.start_worker);
  loop_ends_ = true;
}

void AppShell::EndOfPass() {
  core_.SendAllOffOnce();
  if (exit_requested_ || loop_ends_) quit_();
}

}  // namespace lumiglow
