/*
 * Renders a run's per-cycle lamp states and band levels as an RGB picture: channel rows in their
 * lamp colours, a silence strip, a heat map of 18 bands, a time axis and a legend. PlotLayout
 * packs the cycles into at most kMaxColumns columns, and MergeColumn folds each column's cycles
 * into one. Canvas clips every pixel to the picture, and DrawText supplies the lettering. DrawShow
 * draws in a fixed order: title, channel numbers, columns, axis, then legend.
 */
#include "app/plot/show_picture.h"

#include <algorithm>
#include <string>

#include "app/plot/pixel_font.h"
#include "controls/band_labels.h"

namespace lumiglow {
namespace {

// The time labels assume this rate: second 3 sits at cycle 60.
constexpr int kCyclesPerSecond = 20;

// The canvas takes 0xRRGGBB, while the lamp colour holds red in its lowest byte, so the outer
// bytes swap and the top byte is dropped: 0x112233 becomes 0x332211.
uint32_t FromLampColour(int32_t colour) {
  const auto c = static_cast<uint32_t>(colour);
  return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}

class Canvas {
 public:
  Canvas(int width, int height) {
    picture_.width = width;
    picture_.height = height;
    picture_.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    // Every pixel starts as background, so areas nothing draws on stay plain.
    Fill(0, 0, width, height, kPlotBackground);
  }
  void Put(int x, int y, uint32_t colour) {
    // Pixels outside the picture are dropped, so text and fills may safely run past the edges.
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    uint8_t* p = &picture_.rgb[(static_cast<std::size_t>(y) * picture_.width + x) * 3];
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
  }
  void Fill(int x, int y, int w, int h, uint32_t colour) {
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) Put(col, row, colour);
  }
  void Text(const std::string& text, int x, int y, int scale, uint32_t colour) {
    DrawText(text, x, y, scale, [&](int px, int py) { Put(px, py, colour); });
  }
  static int TextWidth(const std::string& text) { return lumiglow::TextWidth(text, 1); }
  // Moves the picture out; the canvas is empty afterwards and must not be drawn on again.
  RgbPicture Take() { return std::move(picture_); }

 private:
  RgbPicture picture_;
};

// One column's cycles merged: lit when any was lit, the loudest band value,
// silent only when all were.
PlotCycle MergeColumn(const std::vector<PlotCycle>& cycles, std::size_t first, std::size_t count) {
  // first must lie inside cycles; the loop stops early for a short last column, e.g. 10 cycles at
  // 3 per column leave only cycle 9 in the fourth column.
  PlotCycle merged = cycles[first];
  for (std::size_t i = first + 1; i < first + count && i < cycles.size(); ++i) {
    for (std::size_t c = 0; c < 18; ++c) {
      merged.lit[c] = merged.lit[c] | cycles[i].lit[c];
      merged.bands[c] = std::max(merged.bands[c], cycles[i].bands[c]);
    }
    merged.silent = merged.silent && cycles[i].silent;
  }
  return merged;
}

// The seconds between two numbered ticks: the first step that leaves room
// for the numbers.
int LabelStep(const PlotLayout& layout) {
  // Example: columns 4 wide holding 5 cycles each give 16 pixels a second, so step 2 (32 px) is
  // too tight and step 5 (80 px) is chosen.
  const double pixels_per_second =
      static_cast<double>(kCyclesPerSecond) * layout.column_width / layout.cycles_per_column;
  for (const int step : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600})
    if (pixels_per_second * step >= 40) return step;
  // Reached only when even an hour is under 40 pixels.
  return 7200;
}

void DrawAxis(Canvas& canvas, const PlotLayout& layout) {
  const int y = PlotLayout::kAxisTop;
  canvas.Fill(PlotLayout::kLeft, y, layout.columns * layout.column_width, 1, kPlotAxis);
  const int step = LabelStep(layout);
  // Ticks run from 0 up to the last whole second within the run's cycles.
  for (int second = 0; second * kCyclesPerSecond <= layout.cycles; ++second) {
    const int x = layout.CycleX(second * kCyclesPerSecond);
    const bool numbered = second % step == 0;
    // Up to a 10-second step every second gets a short tick; above that, only each fifth of a step
    // does, e.g. every 6 s for a 30 s step.
    if (!numbered && step > 10 && second % (step / 5) != 0) continue;
    canvas.Fill(x, y + 1, 1, numbered ? 4 : 2, kPlotAxis);
    if (numbered) canvas.Text(std::to_string(second) + "s", x, y + 7, 2, kPlotAxis);
  }
}

// The heat map's colours from 0 to kHeatTop, with the ends named, and the
// strip's meaning beside it.
void DrawLegend(Canvas& canvas, int plot_right) {
  const int y = PlotLayout::kScaleTop;
  int x = PlotLayout::kLeft;
  // The scale starts one label's width, plus a space, right of the plot's left edge.
  x += canvas.TextWidth("BAND LEVEL 0 ");
  canvas.Text("BAND LEVEL 0", PlotLayout::kLeft, y + 1, 1, kPlotAxis);
  for (int i = 0; i < PlotLayout::kScaleWidth; ++i)
    canvas.Fill(x + i, y, 1, PlotLayout::kScaleHeight,
                HeatColour(kHeatTop * static_cast<float>(i) / (PlotLayout::kScaleWidth - 1)));
  canvas.Text(std::to_string(static_cast<int>(kHeatTop)) + "+", x + PlotLayout::kScaleWidth + 4,
              y + 1, 1, kPlotAxis);
  // The labels sit 4 pixels right of the plot, each level with its row.
  canvas.Text("SILENT", plot_right + 4, PlotLayout::kSilenceTop + 1, 1, kPlotSilence);
  for (int b = 0; b < 18; ++b)
    canvas.Text(std::string(kBandLabels[static_cast<std::size_t>(b)]) + "HZ", plot_right + 4,
                PlotLayout::BandY(b) + 1, 1, kPlotAxis);
}

}  // namespace

std::array<uint8_t, 3> RgbPicture::At(int x, int y) const {
  // No bounds check: x and y must lie inside the picture.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

PlotLayout::PlotLayout(int cycle_count) : cycles(std::max(cycle_count, 0)) {
  // Rounding up keeps the columns at or below kMaxColumns; a run shorter than kMaxColumns gets one
  // cycle per column.
  cycles_per_column = std::max(1, (cycles + kMaxColumns - 1) / kMaxColumns);
  columns = (cycles + cycles_per_column - 1) / cycles_per_column;
  // About 1200 pixels are shared out, each column 1 to 4 wide: 300 columns get 4, 500 get 2, and
  // 2000 get 1 (clamped up from 0). With no cycles there are no columns and the width is 4.
  column_width = std::clamp(columns > 0 ? 1200 / columns : 4, 1, 4);
}

uint32_t HeatColour(float value) {
  // Dark blue through red and yellow to white: loud bands stand out.
  static constexpr std::array<uint32_t, 5> kStops{0x000030, 0x3020a0, 0xd02020, 0xf0d020, 0xffffff};
  // t runs from 0 to 4 across the five stops. Example: kHeatTop / 2 gives t = 2, i = 2, f = 0,
  // which is exactly the red stop.
  const float t = std::clamp(value / kHeatTop, 0.0f, 1.0f) * (kStops.size() - 1);
  // i is capped at 3 so that a value at or above kHeatTop takes stops 3 and 4 with f = 1, giving
  // white.
  const auto i = std::min(static_cast<std::size_t>(t), kStops.size() - 2);
  const float f = t - static_cast<float>(i);
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const float a = static_cast<float>((kStops[i] >> shift) & 0xff);
    const float b = static_cast<float>((kStops[i + 1] >> shift) & 0xff);
    // Each channel is blended separately and rounded to the nearest value by the + 0.5.
    out |= static_cast<uint32_t>(a + (b - a) * f + 0.5f) << shift;
  }
  return out;
}

RgbPicture DrawShow(const std::vector<PlotCycle>& cycles, const std::array<int32_t, 19>& colours,
                    const std::string& title) {
  const PlotLayout layout(static_cast<int>(cycles.size()));
  Canvas canvas(layout.Width(), PlotLayout::kHeight);
  canvas.Text(title, PlotLayout::kLeft, PlotLayout::kTitleTop, 2, kPlotAxis);
  for (int c = 1; c <= 18; ++c) {
    const std::string number = std::to_string(c);
    // Right-aligns each number 4 pixels left of the plot, with each digit 4 pixels wide.
    canvas.Text(number, PlotLayout::kLeft - 4 - 4 * static_cast<int>(number.size()),
                PlotLayout::ChannelY(c) + 1, 1, kPlotAxis);
  }
  const int w = layout.column_width;
  for (int column = 0; column < layout.columns; ++column) {
    const std::size_t first = static_cast<std::size_t>(column) * layout.cycles_per_column;
    const PlotCycle cycle = MergeColumn(cycles, first, layout.cycles_per_column);
    const int x = PlotLayout::kLeft + column * w;
    if (cycle.silent)
      canvas.Fill(x, PlotLayout::kSilenceTop, w, PlotLayout::kSilenceHeight, kPlotSilence);
    for (int c = 1; c <= 18; ++c) {
      // colours is indexed by channel from 1 to 18, while lit is indexed from 0.
      const uint32_t colour = cycle.lit[c - 1] ? FromLampColour(colours[c]) : kPlotUnlit;
      // A row one pixel short of kChannelRow leaves a line of background between channels.
      canvas.Fill(x, PlotLayout::ChannelY(c), w, PlotLayout::kChannelRow - 1, colour);
    }
    for (int b = 0; b < 18; ++b)
      canvas.Fill(x, PlotLayout::BandY(b), w, PlotLayout::kBandRow, HeatColour(cycle.bands[b]));
  }
  DrawAxis(canvas, layout);
  // plot_right is the picture width minus the right margin, where the band labels start.
  DrawLegend(canvas, layout.Width() - PlotLayout::kRight);
  return canvas.Take();
}

}  // namespace lumiglow
