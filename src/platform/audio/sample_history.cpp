/*
 * Keeps the window contiguous by writing in place after it and sliding it to the front only when a
 * write would run past the buffer.
 */
#include "platform/audio/sample_history.h"

#include <algorithm>
#include <cstring>

namespace lumiglow {

void SampleHistory::Append(const float* samples, std::size_t count) {
  if (count > kWindowSize) {  // only the newest window's worth can matter
    samples += count - kWindowSize;
    count = kWindowSize;
  }
  std::memcpy(Room(count), samples, count * sizeof(float));
  Commit(count);
}

float* SampleHistory::Room(std::size_t count) {
  // The slide keeps just the newest window, so at least three windows of space follow it, more
  // than any allowed count.
  if (end_ + count > kCapacity) {
    std::memmove(buffer_.data(), Window(), kWindowSize * sizeof(float));
    end_ = kWindowSize;
  }
  return buffer_.data() + end_;
}

void SampleHistory::Clear() {
  std::fill_n(buffer_.begin(), kWindowSize, 0.0f);
  end_ = kWindowSize;
}

}  // namespace lumiglow
