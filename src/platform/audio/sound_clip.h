// A short sound held whole in memory as 22050 Hz mono float samples (the
// built-in demo, test signals), and the stream that plays it. Sound files are
// never loaded whole: see sound_file_stream.h.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/audio/sample_stream.h"

namespace lumiglow {

struct SoundClip {
  std::vector<float> samples;  // 22050 Hz, mono, full scale +-1
};

class ClipStream : public SampleStream {
 public:
  explicit ClipStream(SoundClip clip) : clip_(std::move(clip)) {}
  std::size_t Read(float* out, std::size_t count) override;
  bool Rewind() override;

 private:
  SoundClip clip_;
  std::size_t next_ = 0;
};

}  // namespace lumiglow
