#include "platform/audio/resampling_stream.h"

namespace lumiglow {
namespace {

// 20-bit quality, linear phase, one thread. The passband ends at 84 % of the
// lower Nyquist rate and the stopband starts at it: the top band (8.3 to 11 kHz
// at 22050 Hz) then rolls off as it did under the sinc converter used before,
// so a file's lamps stay as they were in all but a few cycles.
soxr_t NewConverter(double ratio) {
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  quality.passband_end = 0.84;
  quality.stopband_begin = 1.0;
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_t state = soxr_create(1.0, ratio, 1, &error, nullptr, &quality, &runtime);
  if (error && state) {
    soxr_delete(state);
    state = nullptr;
  }
  return state;
}

}  // namespace

ResamplingStream::ResamplingStream(std::unique_ptr<SampleStream> input, double ratio)
    : input_(std::move(input)) {
  if (RatioAllowed(ratio)) state_ = NewConverter(ratio);
  finished_ = state_ == nullptr;
}

ResamplingStream::~ResamplingStream() {
  if (state_) soxr_delete(state_);
}

bool ResamplingStream::RatioAllowed(double ratio) {
  return ratio >= 1.0 / 256.0 && ratio <= 256.0;
}

std::size_t ResamplingStream::Read(float* out, std::size_t count) {
  std::size_t produced = 0;
  while (produced < count && !finished_) {
    if (block_used_ == block_size_ && !input_ended_) {
      block_size_ = input_->Read(block_.data(), block_.size());
      block_used_ = 0;
      input_ended_ = block_size_ == 0;
    }
    std::size_t used = 0, made = 0;
    // No input pointer tells the converter the input has ended: it gives the rest.
    const float* in = input_ended_ ? nullptr : block_.data() + block_used_;
    if (soxr_process(state_, in, block_size_ - block_used_, &used, out + produced,
                     count - produced, &made) != nullptr) {
      finished_ = true;
      break;
    }
    block_used_ += used;
    produced += made;
    // Once the input has ended, a call that gives nothing has given the last of it.
    if (input_ended_ && made == 0) finished_ = true;
  }
  return produced;
}

bool ResamplingStream::Rewind() {
  block_used_ = block_size_ = 0;
  input_ended_ = false;
  finished_ = state_ == nullptr || soxr_clear(state_) != nullptr || !input_->Rewind();
  return !finished_;
}

}  // namespace lumiglow
