// The sound files the tests play: 16-bit samples, interleaved by channel,
// written by libsndfile.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <vector>

namespace lumiglow::testing {

// `format` is the container (SF_FORMAT_WAV, SF_FORMAT_AIFF ...). False when
// the file cannot be written.
inline bool WriteSamples(const std::filesystem::path& path, int rate, int channels,
                         const std::vector<short>& samples, int format = SF_FORMAT_WAV) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
  const bool written = sf_writef_short(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

}  // namespace lumiglow::testing
