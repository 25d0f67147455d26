// The window's sound-source box: the chooser behind it, ticked a few times a
// second; the sources are listed again only while a window is shown.
//
// User-interface thread only.
#pragma once

#include <QTimer>
#include <string>

#include "app/headless/source_chooser.h"

namespace lumiglow {

class SourceBox {
 public:
  static constexpr int kTickMs = 250;

  // As SourceChooser's.
  SourceBox(Controls& controls, const UiTexts& texts, PulseRecordingSource* capture,
            std::string input, bool given);

  void OnChosen() { chooser_.OnChosen(); }
  void Retell() { chooser_.Retell(); }
  void RelistNow() { chooser_.RelistNow(); }
  const std::string& Input() const { return chooser_.Input(); }

 private:
  SourceChooser chooser_;
  QTimer tick_timer_;
};

}  // namespace lumiglow
