// The newest `kWindowSize` samples of a stream, kept by the worker as it takes
// samples out of the capture queue.
#pragma once

#include <array>
#include <cstddef>

#include "platform/audio/spectrum_analyser.h"

namespace lumiglow {

class SampleHistory {
 public:
  // Adds samples after the newest ones; older ones fall out of the window.
  void Append(const float* samples, std::size_t count);
  // Space for up to `count` (at most kWindowSize) samples after the newest ones,
  // to be written in place; Commit(n) then adds the first n of them. Saves a
  // copy when the samples come from a reader that writes where it is told.
  float* Room(std::size_t count);
  void Commit(std::size_t count) { end_ += count; }
  // The window, oldest first, in one piece; zeros stand where nothing has been
  // appended yet. Valid until the next Append, Room or Clear.
  const float* Window() const { return buffer_.data() + end_ - kWindowSize; }
  // Back to all zeros (silence).
  void Clear();

 private:
  // Samples are added at the end of a buffer several windows long, so that the
  // window is always one piece: it is moved back to the front only when the
  // buffer is full, once every dozen cycles rather than copied out every cycle.
  static constexpr std::size_t kCapacity = 4 * kWindowSize;
  std::array<float, kCapacity> buffer_{};
  std::size_t end_ = kWindowSize;  // one past the newest sample
};

}  // namespace lumiglow
