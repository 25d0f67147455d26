/*
 * Holds each channel's output against quick switching. Apply lets a channel change between lit and
 * dark only if no change happened within minimum_. A held channel keeps its shown value, and the
 * parallel-port registers are corrected by that channel's weight.
 */
#include "outputs/relay_hold.h"

#include <algorithm>

#include "engine/lpt_weights.h"

namespace lumiglow {

int ClampRelayMinMs(int64_t ms) {
  return static_cast<int>(std::clamp<int64_t>(ms, 0, kMaxRelayMinMs));
}

ChannelFrame RelayHold::Apply(const ChannelFrame& frame, TimePoint now) {
  ChannelFrame out = frame;
  for (int c = 1; c <= 18; ++c) {
    const bool lit = frame.ChannelStates[c] != 0;
    if (lit != (shown_[c] != 0)) {
      const bool may_change =
          minimum_.count() == 0 || !ever_changed_[c] || now - changed_at_[c] >= minimum_;
      if (may_change) {
        changed_at_[c] = now;
        ever_changed_[c] = true;
        shown_[c] = frame.ChannelStates[c];
      }
    } else {
      // When the lit state is unchanged, a new nonzero value passes through unheld.
      shown_[c] = frame.ChannelStates[c];
    }
    if ((shown_[c] != 0) == lit) continue;
    // A channel kept against the frame: its parallel-port weight moves with it.
    const LptWeight weight = LptWeightOf(c);
    // A channel held lit while the frame has it dark adds its weight back; one held dark subtracts
    // it.
    const int sign = lit ? -1 : 1;
    out.ChannelStates[c] = shown_[c];
    out.LptData += sign * weight.data;
    out.LptControl += sign * weight.control;
  }
  return out;
}

}  // namespace lumiglow
