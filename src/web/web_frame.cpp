/*
 * Copies one moment of the engine's channels, bands, input level and the page's control states
 * into a WebFrame. A mailbox passes frames from the worker, which only try-locks in Publish, to
 * the sender, which compares serials in TakeIfNewer.
 */
#include "web/web_frame.h"

#include "engine/engine.h"

namespace lumiglow {

WebFrame TakeWebFrame(Engine& engine) {
  const SharedState& state = engine.State();
  WebFrame frame;
  for (int c = 0; c < 18; ++c) {
    // Channel states are read from index 1, so lit[0] holds channel 1.
    frame.lit[c] = state.ChannelStates[c + 1] != 0;
    frame.bands[c] = state.BandLevels[c];
  }
  frame.input_level = state.InputLevel;
  frame.silent = engine.CycleIsSilent();
  const Controls& controls = engine.Ui();
  for (std::size_t i = 0; i < kWebControls.size(); ++i)
    frame.states[i] = controls.State(kWebControls[i]);
  return frame;
}

bool FrameMailbox::Publish(const WebFrame& frame) {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  frame_ = frame;
  // Counts published frames, so a reader can tell a new frame from one it has seen.
  ++serial_;
  return true;
}

bool FrameMailbox::TakeIfNewer(uint64_t& seen, WebFrame& out) {
  std::lock_guard lock(mutex_);
  // Frames published between two takes are overwritten; the reader only gets the latest.
  if (serial_ == seen) return false;
  out = frame_;
  seen = serial_;
  return true;
}

}  // namespace lumiglow
