// A sound file (anything libsndfile reads: WAV, FLAC, OGG, ...) decoded one
// block at a time, its channels averaged to mono, at the file's own rate. What
// it holds is one block, whatever the file's length or its header's claims.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sample_stream.h"

namespace lumiglow {

class SoundFileDecoder : public SampleStream {
 public:
  // Opens only a regular file (or a link to one): a FIFO, folder or device is
  // refused at once, without waiting on it. Nothing, with `error` set, on failure.
  static std::unique_ptr<SoundFileDecoder> Open(const std::string& path, std::string& error);
  // The same over a descriptor open on a regular file; the decoder owns it from
  // here, on failure too. `name` is what messages call the file.
  static std::unique_ptr<SoundFileDecoder> Adopt(int fd, const std::string& name,
                                                 std::string& error);

  ~SoundFileDecoder() override;
  SoundFileDecoder(const SoundFileDecoder&) = delete;
  SoundFileDecoder& operator=(const SoundFileDecoder&) = delete;

  int SampleRate() const { return sample_rate_; }
  std::size_t Read(float* out, std::size_t count) override;
  // Opens the file again from its start, through the same descriptor; false
  // when it no longer reads or its channels or rate have changed meanwhile.
  bool Rewind() override;

 private:
  SoundFileDecoder(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  bool Start(std::string& error);

  int fd_;
  std::string name_;
  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  int sample_rate_ = 0;
  std::size_t block_frames_ = 0;
  std::vector<float> interleaved_;
};

}  // namespace lumiglow
