// A source of 22050 Hz mono samples read in blocks, so that what a clip costs
// in memory does not depend on how long it is.
#pragma once

#include <cstddef>

namespace lumiglow {

class SampleStream {
 public:
  virtual ~SampleStream() = default;
  // Writes up to `count` of the next samples into `out` and returns how many;
  // 0 only at the end (or after an error, which ends the stream).
  virtual std::size_t Read(float* out, std::size_t count) = 0;
  // Back to the first sample. False when the stream cannot start again.
  virtual bool Rewind() = 0;
};

}  // namespace lumiglow
