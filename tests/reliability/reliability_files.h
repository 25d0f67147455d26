// Files the reliability cases feed the program: a short stereo tone as WAV or
// FLAC, and the byte surgery that makes their headers lie.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumiglow::reliability {

// `seconds` of a stereo 44.1 kHz tone in `format` (SF_FORMAT_WAV, _FLAC, _RF64),
// 16-bit; false when libsndfile cannot write it.
bool WriteStereoTone(const std::filesystem::path& file, int format, double seconds);

// Overwrites `bytes.size()` bytes at `offset`.
bool PatchBytes(const std::filesystem::path& file, std::uintmax_t offset, const std::string& bytes);
// Where `tag` first occurs in the file, or -1.
long long FindTag(const std::filesystem::path& file, const std::string& tag);

std::string LittleEndian(std::uint64_t value, int bytes);
std::string BigEndian(std::uint64_t value, int bytes);

}  // namespace lumiglow::reliability
