// The user's messages as message boxes that never stop anything: each is shown
// by the event loop once it runs (so never before the window exists), beside
// the window rather than modal, while the worker goes on; a stop signal or the
// tray's exit leave as usual while one is open. The same message is not
// stacked: while its box is open, a repeat (the random effect's reload) adds none.
#pragma once

#include <QObject>

#include "controls/user_messages.h"

namespace lumiglow {

class WindowMessages : public UserMessages {
 public:
  // `owner` lives on the user-interface thread.
  explicit WindowMessages(QObject* owner) : owner_(owner) {}
  void ShowMessage(MessageIcon icon, const std::string& title, const std::string& text) override;

 private:
  QObject* owner_;
};

}  // namespace lumiglow
