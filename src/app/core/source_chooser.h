// The sound-source box without its window: lists the sound server's sources
// (in the background, while somebody looks at the box, and whenever the
// capture's state changes), switches the capture the moment the user chooses
// another entry and keeps that choice as INPUT in setting.dat, and names the
// source heard and its state in the box's tooltip. The window and the web
// remote of a run without a window share it.
//
// The owner's thread only (the user-interface or main thread); the listing
// runs on a thread of its own and is never waited for but by RelistNow.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app/core/source_items.h"
#include "controls/controls.h"
#include "platform/audio/pulse_source.h"

namespace lumiglow {

class SourceChooser {
 public:
  // How often the sources are listed again while somebody looks at the box.
  static constexpr std::chrono::milliseconds kRelistPeriod{2000};
  // The server's sources; by default asked of the Pulse server.
  using Lister = std::function<std::vector<PulseSourceInfo>()>;

  // `input` is what the run listens to; `capture` the live capture, null for a
  // file or the demo. `given`: --input chose it, so it is not saved.
  SourceChooser(Controls& controls, const UiTexts& texts, PulseRecordingSource* capture,
                std::string input, bool given, Lister lister = {});
  ~SourceChooser();
  SourceChooser(const SourceChooser&) = delete;
  SourceChooser& operator=(const SourceChooser&) = delete;

  // A few times a second: takes a finished listing, lists anew when the
  // capture's state changed or, while `looked_at`, every kRelistPeriod, and
  // refreshes the tooltip.
  void Tick(bool looked_at);
  // The user chose an entry of the box.
  void OnChosen();
  // The language changed: the fixed entries and the tooltip take the new texts.
  void Retell();
  // Lists the sources now and waits for the answer (tests; start-up).
  void RelistNow();
  const std::string& Input() const { return input_; }
  bool Live() const { return capture_ != nullptr; }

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
  Lister lister_;
  std::vector<PulseSourceInfo> sources_;
  std::vector<SourceItem> items_;
  std::future<std::vector<PulseSourceInfo>> listing_;
  CaptureState listed_state_ = CaptureState::kConnecting;
  std::chrono::steady_clock::time_point next_relist_{};
};

}  // namespace lumiglow
