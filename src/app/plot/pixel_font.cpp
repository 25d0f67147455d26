/*
 * Draws text in a 3x5 font through a pixel callback. GlyphOf maps a character to its glyph,
 * folding small letters to capitals, and DrawText scales each set bit into a square block. Known
 * or not, every character moves the pen by one cell, so TextWidth matches what DrawText returns.
 */
#include "app/plot/pixel_font.h"

#include <array>

namespace lumiglow {
namespace {

struct Glyph {
  char c;
  std::array<uint8_t, 5> rows;  // top to bottom, three bits each, the high bit on the left
};

// Lookup is a linear search, so the first entry for a character wins.
constexpr std::array<Glyph, 56> kGlyphs{{
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 5, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 7, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 5, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'s', {0, 3, 6, 1, 6}}, {'.', {0, 0, 0, 0, 2}}, {',', {0, 0, 0, 2, 4}}, {'-', {0, 0, 7, 0, 0}},
    {'+', {0, 2, 7, 2, 0}}, {'=', {0, 7, 0, 7, 0}}, {':', {0, 2, 0, 2, 0}}, {'/', {1, 1, 2, 4, 4}},
    {'_', {0, 0, 0, 0, 7}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}}, {'[', {3, 2, 2, 2, 3}},
    {']', {6, 2, 2, 2, 6}}, {'%', {5, 1, 2, 4, 5}}, {'#', {5, 7, 5, 7, 5}}, {'\'', {2, 2, 0, 0, 0}},
    {'!', {2, 2, 2, 0, 2}}, {'&', {2, 5, 2, 5, 3}}, {'?', {7, 1, 2, 0, 2}}, {' ', {0, 0, 0, 0, 0}},
}};

const Glyph& GlyphOf(char c) {
  // 's' is left alone so seconds show with the small 's' glyph; every other small letter becomes
  // its capital.
  if (c >= 'a' && c <= 'z' && c != 's') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& glyph : kGlyphs)
    if (glyph.c == c) return glyph;
  // A character with no glyph falls back to '?'; front() would only be reached if '?' were missing
  // from the table.
  for (const Glyph& glyph : kGlyphs)
    if (glyph.c == '?') return glyph;
  return kGlyphs.front();
}

}  // namespace

int TextWidth(std::string_view text, int scale) {
  // Example: "12s" at scale 2 is 3 * 4 * 2 = 24 pixels, the gap after the last character included.
  return static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale;
}

int DrawText(std::string_view text, int x, int y, int scale,
             const std::function<void(int, int)>& put) {
  const int advance = (kGlyphWidth + 1) * scale;
  int pen = x;
  for (const char c : text) {
    const Glyph& glyph = GlyphOf(c);
    // 4 >> col takes column 0 from the high bit: row value 6 (binary 110) lights columns 0 and 1.
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col)
        if (glyph.rows[static_cast<std::size_t>(row)] & (4 >> col))
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) put(pen + col * scale + dx, y + row * scale + dy);
    // The pen moves on for a space too, though nothing was drawn.
    pen += advance;
  }
  return pen - x;
}

}  // namespace lumiglow
