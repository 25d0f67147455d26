// Writing a picture as a PNG file (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumiglow {

// `rgb` holds width * height * 3 bytes, rows top to bottom. The file is written
// beside its final name and renamed over it, so a reader never sees half a
// picture. False with `error` set when it cannot be written.
bool WritePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                  std::string& error);

}  // namespace lumiglow
