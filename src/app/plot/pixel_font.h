// A 3x5 pixel font for the picture's words and numbers: digits, capital
// letters (small letters are drawn as capitals, except the 's' of seconds on
// the time axis) and a few signs. A picture has no font files to rely on.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace lumiglow {

inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 5;

// Calls `put(x, y)` for every set pixel of `text` drawn at (x, y) with each
// font pixel `scale` pixels wide. A character the font lacks (any byte of a
// non-ASCII one among them) shows as '?', a space as a gap. Returns the width
// drawn.
int DrawText(std::string_view text, int x, int y, int scale,
             const std::function<void(int, int)>& put);
// The width DrawText takes for `text`.
int TextWidth(std::string_view text, int scale);

}  // namespace lumiglow
