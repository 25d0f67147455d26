// Any bytes as a sound file: opening, decoding, mixing down, resampling and
// starting over must end without a crash, a sanitizer report or unbounded
// memory, whatever the header claims.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/sound_file_stream.h"

namespace {

// Enough to pass several blocks of every stage; a few bytes of FLAC can
// stand for a great many samples, so a pass stops here.
constexpr std::size_t kMostSamples = 1 << 20;

std::size_t ReadThrough(lumiglow::SampleStream& stream, std::size_t at_a_time) {
  std::array<float, 5000> block{};
  std::size_t total = 0;
  while (total < kMostSamples) {
    const std::size_t n = stream.Read(block.data(), at_a_time);
    if (n > at_a_time) __builtin_trap();
    if (n == 0) break;
    total += n;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("sound", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return 0;
  }
  std::string error;
  auto stream = lumiglow::AdoptSoundFile(fd, "fuzz", error);
  if (!stream) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const std::size_t at_a_time = size == 0 ? 1 : 1 + data[size - 1] * 19;
  const std::size_t first = ReadThrough(*stream, at_a_time);
  // Playing live loops: the second pass must read the same as the first.
  if (stream->Rewind() && ReadThrough(*stream, 4096) != first) __builtin_trap();
  return 0;
}
