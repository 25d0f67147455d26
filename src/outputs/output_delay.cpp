/*
 * Clamps the two delay settings and keeps a fixed ring of timed frames for the sender. Push
 * appends and evicts the oldest when full; NextDue and TakeDue release frames in order once cycle
 * time plus delay_ is reached.
 */
#include "outputs/output_delay.h"

#include <algorithm>

namespace lumiglow {

int ClampOutputDelay(int64_t cycles) {
  return static_cast<int>(std::clamp<int64_t>(cycles, 0, kMaxOutputDelay));
}

int ClampOutputDelayMs(int64_t ms) {
  return static_cast<int>(std::clamp<int64_t>(ms, 0, kMaxOutputDelayMs));
}

int OutputDelayMs(std::optional<int64_t> delay_ms, int64_t cycles) {
  if (delay_ms) return ClampOutputDelayMs(*delay_ms);
  // For example, 3 cycles gives 150 ms, and 25 cycles clamps to 20 for 1000 ms.
  return ClampOutputDelay(cycles) * kOutputDelayCycleMs;
}

void FrameRelease::SetDelay(std::chrono::milliseconds delay, OutputClock::time_point now) {
  const bool shorter = delay < delay_;
  delay_ = delay;
  if (!shorter) return;
  int due = 0;
  while (due < count_ && ring_[(first_ + due) % kCapacity].cycle + delay_ <= now) ++due;
  for (int n = 1; n < due; ++n) DropOldest();
}

void FrameRelease::DropOldest() {
  first_ = (first_ + 1) % kCapacity;
  --count_;
}

void FrameRelease::Push(const TimedFrame& frame) {
  // A full ring loses its oldest frame and counts it.
  if (count_ == kCapacity) {
    DropOldest();
    ++dropped_;
  }
  ring_[(first_ + count_) % kCapacity] = frame;
  ++count_;
}

bool FrameRelease::NextDue(OutputClock::time_point& due) const {
  if (count_ == 0) return false;
  due = Oldest().cycle + delay_;
  return true;
}

bool FrameRelease::TakeDue(OutputClock::time_point now, TimedFrame& out) {
  if (count_ == 0 || Oldest().cycle + delay_ > now) return false;
  out = Oldest();
  DropOldest();
  return true;
}

}  // namespace lumiglow
