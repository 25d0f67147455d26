// The picture of a render: a title, the 18 channel rows over time (a lit cell
// in its channel's colour), the 18 band values as a heat map beneath with each
// band's frequency beside it, a strip above that marks the silent cycles, a
// time axis in seconds and the heat map's colour scale. Pure drawing into an
// RGB pixel buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumiglow {

// What one worker cycle left behind.
struct PlotCycle {
  std::array<uint8_t, 18> lit{};  // channel c + 1 lit
  std::array<float, 18> bands{};  // band values after scaling
  bool silent = false;            // below the silence gate
};

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, rows top to bottom
  std::array<uint8_t, 3> At(int x, int y) const;
};

// Where things are, so that a reader of the picture (and the tests) can find
// each cycle's cells.
struct PlotLayout {
  static constexpr int kLeft = 20;   // room for the channel numbers
  static constexpr int kRight = 48;  // room for the band frequencies
  static constexpr int kTitleTop = 4;
  static constexpr int kSilenceTop = 20;  // the silence strip
  static constexpr int kSilenceHeight = 6;
  static constexpr int kChannelsTop = 30;
  static constexpr int kChannelRow = 8;  // 7 pixels of cell and a 1-pixel gap
  static constexpr int kBandsTop = kChannelsTop + 18 * kChannelRow + 6;
  static constexpr int kBandRow = 6;
  static constexpr int kAxisTop = kBandsTop + 18 * kBandRow + 3;
  static constexpr int kScaleTop = kAxisTop + 22;  // the heat map's colour scale
  static constexpr int kScaleHeight = 6;
  static constexpr int kScaleWidth = 150;
  static constexpr int kHeight = kScaleTop + kScaleHeight + 12;
  static constexpr int kMaxColumns = 3600;  // longer renders share a column

  int cycles = 0;
  int cycles_per_column = 1;
  int column_width = 1;
  int columns = 0;

  explicit PlotLayout(int cycle_count);
  // Never narrower than the legend beneath needs.
  int Width() const { return kLeft + std::max(columns * column_width, kMinPlotWidth) + kRight; }
  static constexpr int kMinPlotWidth = 240;
  // The first pixel column of a cycle (0-based).
  int CycleX(int cycle) const { return kLeft + (cycle / cycles_per_column) * column_width; }
  // The top pixel row of a channel's cells (1..18) and of a band's (0..17).
  static int ChannelY(int channel) { return kChannelsTop + (channel - 1) * kChannelRow; }
  static int BandY(int band) { return kBandsTop + band * kBandRow; }
};

// Fixed colours of the picture (0xRRGGBB).
inline constexpr uint32_t kPlotBackground = 0x141414;
inline constexpr uint32_t kPlotUnlit = 0x303030;
inline constexpr uint32_t kPlotSilence = 0x9a9a9a;
inline constexpr uint32_t kPlotAxis = 0xc8c8c8;

// The heat-map colour of a band value (0 dark .. kHeatTop and above white-hot).
inline constexpr float kHeatTop = 30.0f;
uint32_t HeatColour(float value);

// `colours` are the lamp colours as the colour file keeps them (red + 256 *
// green + 65536 * blue): element c is channel c's lit colour. `title` heads
// the picture (the input's name and the light mode).
RgbPicture DrawShow(const std::vector<PlotCycle>& cycles, const std::array<int32_t, 19>& colours,
                    const std::string& title = {});

}  // namespace lumiglow
