// Another stream's samples at a new rate, converted a block at a time with
// libsamplerate: memory is one input block and the converter's state.
#pragma once

#include <samplerate.h>

#include <array>
#include <memory>

#include "platform/audio/sample_stream.h"

namespace lumiglow {

class ResamplingStream : public SampleStream {
 public:
  // `ratio` is the output rate over the input rate.
  ResamplingStream(std::unique_ptr<SampleStream> input, double ratio);
  ~ResamplingStream() override;
  ResamplingStream(const ResamplingStream&) = delete;
  ResamplingStream& operator=(const ResamplingStream&) = delete;

  // The ratios the converter accepts (1/256 to 256).
  static bool RatioAllowed(double ratio);

  std::size_t Read(float* out, std::size_t count) override;
  bool Rewind() override;

 private:
  std::unique_ptr<SampleStream> input_;
  double ratio_;
  SRC_STATE* state_ = nullptr;
  std::array<float, 4096> block_{};
  std::size_t block_used_ = 0;
  std::size_t block_size_ = 0;
  bool input_ended_ = false;
  bool finished_ = false;
};

}  // namespace lumiglow
