/*
 * Puts a decoded sound file at kSampleRate. Both entry points open or adopt a SoundFileDecoder and
 * pass it through AtOurRate. AtOurRate returns the decoder as it is when its rate already matches,
 * and otherwise wraps it in a ResamplingStream.
 */
#include "platform/audio/sound_file_stream.h"

#include "platform/audio/resampling_stream.h"
#include "platform/audio/sound_file_decoder.h"
#include "platform/audio/spectrum_analyser.h"

namespace lumiglow {
namespace {

std::unique_ptr<SampleStream> AtOurRate(std::unique_ptr<SoundFileDecoder> decoder,
                                        const std::string& name, std::string& error) {
  // A decoder that failed has already set error.
  if (!decoder) return nullptr;
  const int rate = decoder->SampleRate();
  if (rate == kSampleRate) return decoder;
  // Output samples per input sample: a file at twice kSampleRate gives 0.5.
  const double ratio = static_cast<double>(kSampleRate) / rate;
  if (!ResamplingStream::RatioAllowed(ratio)) {
    error = "cannot read sound file '" + name + "': its rate of " + std::to_string(rate) +
            " Hz cannot be converted";
    return nullptr;
  }
  return std::make_unique<ResamplingStream>(std::move(decoder), ratio);
}

}  // namespace

std::unique_ptr<SampleStream> OpenSoundFile(const std::string& path, std::string& error) {
  return AtOurRate(SoundFileDecoder::Open(path, error), path, error);
}

std::unique_ptr<SampleStream> AdoptSoundFile(int fd, const std::string& name, std::string& error) {
  return AtOurRate(SoundFileDecoder::Adopt(fd, name, error), name, error);
}

}  // namespace lumiglow
