// A 3x5 pixel font for the numbers on the picture's axis: digits, '.' and 's'.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace lumiglow {

inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 5;

// Calls `put(x, y)` for every set pixel of `text` drawn at (x, y) with each
// font pixel `scale` pixels wide; unknown characters leave a gap. Returns the
// width drawn.
int DrawDigits(std::string_view text, int x, int y, int scale,
               const std::function<void(int, int)>& put);

}  // namespace lumiglow
