// The core's steps as the window runs them: the effects' messages as message
// boxes beside the window, and the sound-source box's chooser ticked a few
// times a second, listing the server's sources only while a window is shown.
// Make it once the application exists.
#pragma once

#include <QTimer>
#include <string>

#include "app/core/core_actions.h"
#include "app/window/window_messages.h"

namespace lumiglow {

class ProgramActions : public CoreActions {
 public:
  static constexpr int kSourceTickMs = 250;

  ProgramActions(std::string input, bool input_given);

  void StartRecording(AppContext& app) override;

 private:
  WindowMessages messages_;
  QTimer source_tick_;
};

}  // namespace lumiglow
