#include "platform/audio/resampling_stream.h"

namespace lumiglow {

ResamplingStream::ResamplingStream(std::unique_ptr<SampleStream> input, double ratio)
    : input_(std::move(input)), ratio_(ratio) {
  int error = 0;
  state_ = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
  finished_ = state_ == nullptr || !RatioAllowed(ratio);
}

ResamplingStream::~ResamplingStream() {
  if (state_) src_delete(state_);
}

bool ResamplingStream::RatioAllowed(double ratio) { return src_is_valid_ratio(ratio) != 0; }

std::size_t ResamplingStream::Read(float* out, std::size_t count) {
  std::size_t produced = 0;
  while (produced < count && !finished_) {
    if (block_used_ == block_size_ && !input_ended_) {
      block_size_ = input_->Read(block_.data(), block_.size());
      block_used_ = 0;
      input_ended_ = block_size_ == 0;
    }
    SRC_DATA data{};
    data.data_in = block_.data() + block_used_;
    data.input_frames = static_cast<long>(block_size_ - block_used_);
    data.data_out = out + produced;
    data.output_frames = static_cast<long>(count - produced);
    data.end_of_input = input_ended_ ? 1 : 0;
    data.src_ratio = ratio_;
    if (src_process(state_, &data) != 0) {
      finished_ = true;
      break;
    }
    block_used_ += static_cast<std::size_t>(data.input_frames_used);
    produced += static_cast<std::size_t>(data.output_frames_gen);
    // Once the input has ended, a call that gives nothing has given the last of it.
    if (input_ended_ && data.output_frames_gen == 0) finished_ = true;
  }
  return produced;
}

bool ResamplingStream::Rewind() {
  block_used_ = block_size_ = 0;
  input_ended_ = false;
  finished_ = state_ == nullptr || !RatioAllowed(ratio_) || src_reset(state_) != 0 ||
              !input_->Rewind();
  return !finished_;
}

}  // namespace lumiglow
