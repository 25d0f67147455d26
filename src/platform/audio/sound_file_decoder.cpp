/*
 * Decodes a sound file through libsndfile into mono samples at the file's own rate. Open uses stat
 * to check that the path is a regular file, then opens it non-blocking and hands the descriptor to
 * Adopt. Adopt checks again with fstat, restores blocking reads and calls Start, which opens the
 * decoder and sizes its buffer from the channel count. Read pulls at most one block per call and
 * averages the channels. Rewind reruns Start on the same descriptor.
 */
#include "platform/audio/sound_file_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumiglow {
namespace {

// Samples decoded per read, over all channels: the decoder's whole buffer.
constexpr std::size_t kBlockSamples = 32768;
// libsndfile's own limit; a header claiming more is lying.
constexpr int kMaxChannels = 1024;

// Called only for a type that is not regular, to word the refusal; stat follows links, so a link
// to a regular file never gets here.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string CannotRead(const std::string& name, const std::string& why) {
  return "cannot read sound file '" + name + "': " + why;
}

}  // namespace

std::unique_ptr<SoundFileDecoder> SoundFileDecoder::Open(const std::string& path,
                                                         std::string& error) {
  // Looked at before opening: opening a FIFO waits for a writer, and opening a
  // device may do something to it.
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    error = CannotRead(path, std::strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    error = CannotRead(path, std::string("it is ") + KindOf(info.st_mode) + ", not a sound file");
    return nullptr;
  }
  // Non-blocking in case it was swapped for a FIFO since; Adopt looks again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = CannotRead(path, std::strerror(errno));
    return nullptr;
  }
  return Adopt(fd, path, error);
}

std::unique_ptr<SoundFileDecoder> SoundFileDecoder::Adopt(int fd, const std::string& name,
                                                          std::string& error) {
  // Built before the checks so that on every failure below the destructor closes fd, which keeps
  // the rule that the decoder owns the descriptor from here on.
  std::unique_ptr<SoundFileDecoder> decoder(new SoundFileDecoder(fd, name));
  struct stat info{};
  if (::fstat(fd, &info) != 0) {
    error = CannotRead(name, std::strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    error = CannotRead(name, std::string("it is ") + KindOf(info.st_mode) + ", not a sound file");
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Clears O_NONBLOCK so libsndfile's reads wait for data; if F_GETFL fails, the flags are left as
  // they are.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!decoder->Start(error)) return nullptr;
  return decoder;
}

bool SoundFileDecoder::Start(std::string& error) {
  SF_INFO info{};
  // SF_FALSE leaves fd_ open on sf_close: the destructor closes it itself, and Rewind needs it to
  // stay open.
  file_ = sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
  if (!file_) {
    error = CannotRead(name_, sf_strerror(nullptr));
    return false;
  }
  // The frame count is never used: a header may claim anything.
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate <= 0) {
    error = CannotRead(name_, "its header names " + std::to_string(info.channels) +
                                  " channels at " + std::to_string(info.samplerate) + " Hz");
    return false;
  }
  channels_ = info.channels;
  sample_rate_ = info.samplerate;
  // For example, 2 channels give 16384 frames and a 32768-float buffer, and 1024 channels give 32
  // frames; mono needs no buffer because Read decodes straight into out.
  block_frames_ = std::max<std::size_t>(1, kBlockSamples / static_cast<std::size_t>(channels_));
  if (channels_ > 1) interleaved_.resize(block_frames_ * static_cast<std::size_t>(channels_));
  return true;
}

SoundFileDecoder::~SoundFileDecoder() {
  if (file_) sf_close(file_);
  ::close(fd_);
}

// Returns at most block_frames_ samples whatever count is; after a failed Rewind file_ is null, so
// every later call returns 0.
std::size_t SoundFileDecoder::Read(float* out, std::size_t count) {
  if (!file_) return 0;
  const auto frames = static_cast<sf_count_t>(std::min(count, block_frames_));
  if (channels_ == 1) {
    const sf_count_t got = sf_readf_float(file_, out, frames);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  const sf_count_t got = sf_readf_float(file_, interleaved_.data(), frames);
  if (got <= 0) return 0;
  const float* frame = interleaved_.data();
  // Each frame's channels are averaged into one sample: a stereo frame of 0.5 and -0.1 gives 0.2.
  for (sf_count_t f = 0; f < got; ++f, frame += channels_) {
    float sum = 0.0f;
    for (int c = 0; c < channels_; ++c) sum += frame[c];
    out[f] = sum / static_cast<float>(channels_);
  }
  return static_cast<std::size_t>(got);
}

bool SoundFileDecoder::Rewind() {
  // The old layout is kept for comparison: the reopened file must have the channel count and rate
  // it had, or the rewind fails.
  const int channels = channels_;
  const int sample_rate = sample_rate_;
  if (file_) sf_close(file_);
  file_ = nullptr;
  std::string error;
  if (::lseek(fd_, 0, SEEK_SET) != 0 || !Start(error) || channels_ != channels ||
      sample_rate_ != sample_rate) {
    // Start may have opened file_ before refusing it; closing and nulling it here ends the stream.
    if (file_) sf_close(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

}  // namespace lumiglow
