// One picture of the light show for the web remote, and the hand-off that
// carries it from the thread that takes it to the web's sender. The taker only
// ever tries the lock: a frame that meets a reader mid-copy is dropped, the
// next cycle brings another, and the worker never waits on the web side.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "controls/control_ids.h"

namespace lumiglow {

class Engine;

// The controls the page shows and steers, in the order their states travel.
inline constexpr std::array<int, 39> kWebControls{
    ctl::kModeBox, ctl::kEffectBox, ctl::kPresetBox, ctl::kLevelBar, ctl::kAgcBar, ctl::kBrightBar,
    ctl::kStepBar, ctl::kSpeedBar,
    // the 18 threshold bars
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, ctl::kInvertButton,
    ctl::kKeyboardButton, ctl::kLptButton, ctl::kComPortBox, ctl::kDmxUniverseBox,
    ctl::kDmxStartBox, ctl::kCentreButton, ctl::kSourceBox, ctl::kLanguageBox, ctl::kOutDelayBox,
    ctl::kMeasureButton, ctl::kDdpPixelsBox, ctl::kGpioActiveLowButton};

// The boxes the page steers with text ("text NUMBER TEXT"); their texts travel
// with the setup, not in the frames.
inline constexpr std::array<int, 3> kWebTextControls{ctl::kDdpAddressBox, ctl::kGpioChipBox,
                                                     ctl::kGpioLinesBox};

struct WebFrame {
  std::array<uint8_t, 18> lit{};
  std::array<float, 18> bands{};
  int input_level = 0;
  bool silent = false;
  std::array<int, kWebControls.size()> states{};
};

// Reads the engine's shared state and the controls' states; lock-free.
WebFrame TakeWebFrame(Engine& engine);

class FrameMailbox {
 public:
  // Never blocks; false when the frame was dropped.
  bool Publish(const WebFrame& frame);
  // The newest frame when it is newer than `seen` (which it updates).
  bool TakeIfNewer(uint64_t& seen, WebFrame& out);
  uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  WebFrame frame_;
  uint64_t serial_ = 0;
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace lumiglow
