// An output that takes the whole (delayed) frame each cycle: the lighting
// daemon's universe, and the outputs that came after the first three devices.
// The output stage calls them in the order they were attached, under its send
// lock, so an output's own retargeting (through OutputStage::Locked) never
// meets a frame half-written.
#pragma once

#include "outputs/output_delay.h"

namespace lumiglow {

class FrameOutput {
 public:
  virtual ~FrameOutput() = default;
  // `brightness`: BrightBar's position 0..15, for outputs that scale by it.
  virtual void WriteFrame(const ChannelFrame& frame, int brightness) = 0;
  // The exit's all-off, once: everything dark, released where that applies.
  virtual void AllOff() = 0;
};

}  // namespace lumiglow
