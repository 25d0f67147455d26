/*
 * Draws digits, '.' and 's' in a 3x5 font by calling a pixel callback for each set bit, scaled up
 * to square blocks; any other character moves the pen on without drawing.
 */
#include "app/plot/digit_font.h"

#include <array>

namespace lumiglow {
namespace {

// Rows top to bottom, three bits each, the high bit on the left.
constexpr std::array<std::array<uint8_t, 5>, 12> kGlyphs{{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 3, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 2, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
    {0, 0, 0, 0, 2},  // .
    {0, 3, 6, 1, 6},  // s
}};

// -1 marks a character with no glyph.
int GlyphIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c == '.') return 10;
  if (c == 's') return 11;
  return -1;
}

}  // namespace

int DrawDigits(std::string_view text, int x, int y, int scale,
               const std::function<void(int, int)>& put) {
  // Each cell is one font pixel wider than a glyph, which leaves a gap: at scale 2 a character
  // steps 8 pixels.
  const int advance = (kGlyphWidth + 1) * scale;
  int pen = x;
  for (const char c : text) {
    const int index = GlyphIndex(c);
    if (index >= 0) {
      const auto& glyph = kGlyphs[static_cast<std::size_t>(index)];
      // Bit 4 is the left column: row value 5 (binary 101) lights columns 0 and 2.
      for (int row = 0; row < kGlyphHeight; ++row)
        for (int col = 0; col < kGlyphWidth; ++col)
          if (glyph[static_cast<std::size_t>(row)] & (4 >> col))
            for (int dy = 0; dy < scale; ++dy)
              for (int dx = 0; dx < scale; ++dx) put(pen + col * scale + dx, y + row * scale + dy);
    }
    pen += advance;
  }
  // The width includes the trailing gap: "10s" at scale 1 returns 12.
  return pen - x;
}

}  // namespace lumiglow
