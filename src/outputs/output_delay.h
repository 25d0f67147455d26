// The output delay: what the devices receive lags the engine by a number of
// milliseconds, for speakers that play late (Bluetooth, HDMI, network audio).
// The worker hands each cycle's frame in with the cycle's time; a sender
// releases it that many milliseconds later. This part is the pure queue; the
// thread that waits for the release times is the output stage's.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/lpt_weights.h"
#include "outputs/output_frame.h"

namespace lumiglow {

inline constexpr int kMaxOutputDelay = 20;      // OUT_DELAY: whole cycles
inline constexpr int kMaxOutputDelayMs = 5000;  // OUT_DELAY_MS
inline constexpr int kOutputDelayCycleMs = 50;  // one cycle of OUT_DELAY

// The part of the shared state the devices are built from.
struct ChannelFrame {
  std::array<int32_t, 19> ChannelStates{};
  int32_t LptData = kLptDataRest;
  int32_t LptControl = kLptControlRest;

  bool operator==(const ChannelFrame&) const = default;
};

// OUT_DELAY as read: values beyond 0..20 are held at the nearest end.
int ClampOutputDelay(int64_t cycles);
// OUT_DELAY_MS as read, held at 0..5000.
int ClampOutputDelayMs(int64_t ms);
// The delay in milliseconds: OUT_DELAY_MS when the file has it, else OUT_DELAY
// cycles of 50 ms.
int OutputDelayMs(std::optional<int64_t> delay_ms, int64_t cycles);

using OutputClock = std::chrono::steady_clock;

// One cycle's output as the cycle made it: the frame and what the devices need
// besides it, read from the controls at the cycle's time.
struct TimedFrame {
  OutputClock::time_point cycle;
  ChannelFrame frame;
  std::array<int, 18> pin_map{};  // the pin boxes of that cycle
  int brightness = 0;             // BrightBar
  bool lpt_on = false;            // LptButton
  // The keyboard lamps of that cycle (Num, Caps, Scroll); none when the lamp
  // step left them alone.
  std::optional<std::array<int, 3>> lamps;
};

// Frames waiting for their release, oldest first. Holds five seconds of cycles
// and a margin; a frame beyond that drops the oldest (counted), so memory
// never grows.
class FrameRelease {
 public:
  static constexpr int kCapacity = 128;

  // A shorter delay makes frames due at once: of those only the newest is
  // kept, as a whole-cycle delay skipped the frames in between. A longer one
  // holds the last frame sent until the next falls due; none repeats.
  void SetDelay(std::chrono::milliseconds delay, OutputClock::time_point now);
  std::chrono::milliseconds Delay() const { return delay_; }

  void Push(const TimedFrame& frame);
  // When the oldest frame falls due; false with nothing waiting.
  bool NextDue(OutputClock::time_point& due) const;
  // The oldest frame when it is due at `now`.
  bool TakeDue(OutputClock::time_point now, TimedFrame& out);
  void Clear() { count_ = 0; }

  int Waiting() const { return count_; }
  int64_t Dropped() const { return dropped_; }

 private:
  const TimedFrame& Oldest() const { return ring_[first_]; }
  void DropOldest();

  std::array<TimedFrame, kCapacity> ring_{};
  int first_ = 0;
  int count_ = 0;
  int64_t dropped_ = 0;
  std::chrono::milliseconds delay_{0};
};

}  // namespace lumiglow
