/*
 * Builds and edits test input files: a stereo sine tone written through WriteSamples, a byte patch
 * at an offset, the offset of the first match of a byte sequence, and integers spelt out in
 * little- or big-endian order. Used together, they let a header field found with FindTag be
 * overwritten with PatchBytes.
 */
#include "reliability_files.h"


#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "wav_writer.h"

namespace lumiglow::reliability {

bool WriteStereoTone(const std::filesystem::path& file, int format, double seconds) {
  // Frames are truncated, so 0.5 seconds gives 22050 frames and 44100 samples. The 1000 Hz sine at
  // half scale peaks near 16383 in both channels.
  const auto frames = static_cast<std::size_t>(seconds * 44100);
  std::vector<short> data(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double s = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0);
    data[2 * i] = data[2 * i + 1] = static_cast<short>(s * 32767);
  }
  return testing::WriteSamples(file, 44100, 2, data, format);
}

bool PatchBytes(const std::filesystem::path& file, std::uintmax_t offset, const std::string& bytes) {
  // Opening for both input and output keeps the existing bytes and does not create a missing file.
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

long long FindTag(const std::filesystem::path& file, const std::string& tag) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t at = text.find(tag);
  return at == std::string::npos ? -1 : static_cast<long long>(at);
}

// LittleEndian(0x1234, 4) gives 34 12 00 00, while BigEndian of the same value gives 00 00 12 34.
std::string LittleEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string BigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace lumiglow::reliability
