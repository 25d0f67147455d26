// RELAY_MIN_MS: a channel that changed keeps its new state at least that
// long on every output, so relays and their loads are not switched faster
// than they last. 0 (the default) passes every frame through untouched.
//
// Threads: the output stage's, under its send lock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "outputs/output_delay.h"

namespace lumiglow {

inline constexpr int64_t kMaxRelayMinMs = 60000;

// RELAY_MIN_MS as read: held at 0..60000.
int ClampRelayMinMs(int64_t ms);

class RelayHold {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  void SetMinimum(std::chrono::milliseconds minimum) { minimum_ = minimum; }
  std::chrono::milliseconds Minimum() const { return minimum_; }

  // The frame the devices get at `now`: each channel takes the state of
  // `frame` unless its last change is younger than the minimum; the parallel
  // port's data and control follow the channels kept.
  ChannelFrame Apply(const ChannelFrame& frame, TimePoint now);

 private:
  std::chrono::milliseconds minimum_{0};
  std::array<int32_t, 19> shown_{};
  std::array<TimePoint, 19> changed_at_{};
  std::array<bool, 19> ever_changed_{};
};

}  // namespace lumiglow
