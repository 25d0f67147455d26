// Another stream's samples at a new rate, converted a block at a time with
// libsoxr: memory is one input block and the converter's state.
#pragma once

#include <soxr.h>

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

  // The ratios we convert (1/256 to 256): past them a file's rate is nonsense.
  static bool RatioAllowed(double ratio);

  std::size_t Read(float* out, std::size_t count) override;
  bool Rewind() override;

 private:
  std::unique_ptr<SampleStream> input_;
  soxr_t state_ = nullptr;
  // Large blocks: each call into the converter and the decoder has a fixed cost.
  std::array<float, 16384> block_{};
  std::size_t block_used_ = 0;
  std::size_t block_size_ = 0;
  bool input_ended_ = false;
  bool finished_ = false;
};

}  // namespace lumiglow
