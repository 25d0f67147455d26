/*
 * Plays a SoundClip from memory through a cursor: Read copies onward from it and returns 0 at the
 * end, and Rewind resets it.
 */
#include "platform/audio/sound_clip.h"

#include <algorithm>

namespace lumiglow {

std::size_t ClipStream::Read(float* out, std::size_t count) {
  const std::size_t n = std::min(count, clip_.samples.size() - next_);
  std::copy_n(clip_.samples.data() + next_, n, out);
  next_ += n;
  return n;
}

bool ClipStream::Rewind() {
  next_ = 0;
  return true;
}

}  // namespace lumiglow
