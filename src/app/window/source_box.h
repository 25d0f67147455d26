// The window's sound-source box: lists the sound server's sources (relisted in
// the background while a window is shown, and whenever the capture's state
// changes), switches the capture the moment the
// user chooses another and keeps that choice as INPUT in setting.dat, and names
// the source heard and its state in the tooltip.
//
// User-interface thread only; the listing runs on a thread of its own.
#pragma once

#include <QTimer>
#include <future>
#include <string>
#include <vector>

#include "app/headless/source_items.h"
#include "controls/controls.h"
#include "platform/audio/pulse_source.h"

namespace lumiglow {

class SourceBox {
 public:
  // How often the server's sources are listed again, and the tooltip refreshed.
  static constexpr int kRelistMs = 2000;
  static constexpr int kTooltipMs = 250;

  // `input` is what the run listens to; `capture` the live capture, null for a
  // file or the demo. `given`: --input chose it, so it is not saved.
  SourceBox(Controls& controls, const UiTexts& texts, PulseRecordingSource* capture,
            std::string input, bool given);
  ~SourceBox();
  SourceBox(const SourceBox&) = delete;
  SourceBox& operator=(const SourceBox&) = delete;

  // The user chose an entry.
  void OnChosen();
  // The language changed: the fixed entries and the tooltip take the new texts.
  void Retell();
  // Lists the sources now and waits for the answer (tests; start-up).
  void RelistNow();
  const std::string& Input() const { return input_; }

 private:
  void StartListing();
  void TakeListing();
  void Show();
  void UpdateTooltip();

  Controls& controls_;
  const UiTexts& texts_;
  PulseRecordingSource* capture_;
  std::string input_;
  bool given_;
  std::vector<PulseSourceInfo> sources_;
  std::vector<SourceItem> items_;
  std::future<std::vector<PulseSourceInfo>> listing_;
  CaptureState listed_state_ = CaptureState::kConnecting;
  QTimer relist_timer_, tooltip_timer_;
};

}  // namespace lumiglow
