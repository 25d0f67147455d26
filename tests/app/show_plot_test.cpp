// --plot: the picture of a render, drawn from known cycles, and the real
// program's picture of a sound file read back beside its trace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "app/pictures/picture_decode.h"
#include "app/plot/show_picture.h"
#include "temp_folder.h"
#include "wav_writer.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;

Rgb FromHex(uint32_t c) {
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

std::array<int32_t, 19> Colours() {
  std::array<int32_t, 19> colours{};
  colours[0] = 12303291;
  for (int c = 1; c <= 18; ++c) colours[c] = 255;  // red, as the file stores it
  colours[3] = 16711680;                           // blue
  colours[18] = 65280;                             // green
  return colours;
}

struct CellCase {
  const char* name;
  int cycle;
  int channel;
  Rgb expected;
};

// Cycle 2 lights channels 3 and 18, cycle 5 lights channel 1; cycles 0..1 are silent.
std::vector<PlotCycle> KnownCycles() {
  std::vector<PlotCycle> cycles(60);
  cycles[0].silent = cycles[1].silent = true;
  cycles[2].lit[2] = cycles[2].lit[17] = 1;
  cycles[5].lit[0] = 1;
  cycles[7].bands[4] = 30.0f;
  return cycles;
}

TEST(ShowPictureTest, LitCellsTakeTheirChannelColourAndTheRestStayUnlit) {
  const RgbPicture picture = DrawShow(KnownCycles(), Colours());
  const PlotLayout layout(60);
  ASSERT_EQ(picture.width, layout.Width());
  ASSERT_EQ(picture.height, PlotLayout::kHeight);
  const CellCase cases[] = {
      {"blue channel 3", 2, 3, FromHex(0x0000ff)},
      {"green channel 18", 2, 18, FromHex(0x00ff00)},
      {"red channel 1", 5, 1, FromHex(0xff0000)},
      {"unlit beside a lit cell", 2, 4, FromHex(kPlotUnlit)},
      {"unlit in another cycle", 3, 3, FromHex(kPlotUnlit)},
      {"last cycle unlit", 59, 18, FromHex(kPlotUnlit)},
  };
  for (const CellCase& c : cases) {
    // Every pixel of the cell, not just a corner.
    for (int dx = 0; dx < layout.column_width; ++dx)
      for (int dy = 0; dy < PlotLayout::kChannelRow - 1; ++dy)
        ASSERT_EQ(picture.At(layout.CycleX(c.cycle) + dx, PlotLayout::ChannelY(c.channel) + dy),
                  c.expected)
            << c.name << " at +" << dx << ",+" << dy;
    // The gap row below a cell is background.
    EXPECT_EQ(picture.At(layout.CycleX(c.cycle),
                         PlotLayout::ChannelY(c.channel) + PlotLayout::kChannelRow - 1),
              FromHex(kPlotBackground))
        << c.name;
  }
}

TEST(ShowPictureTest, SilentCyclesAreMarkedAboveTheRows) {
  const RgbPicture picture = DrawShow(KnownCycles(), Colours());
  const PlotLayout layout(60);
  const int y = PlotLayout::kSilenceTop + PlotLayout::kSilenceHeight / 2;
  EXPECT_EQ(picture.At(layout.CycleX(0), y), FromHex(kPlotSilence));
  EXPECT_EQ(picture.At(layout.CycleX(1) + layout.column_width - 1, y), FromHex(kPlotSilence));
  EXPECT_EQ(picture.At(layout.CycleX(2), y), FromHex(kPlotBackground));
  EXPECT_EQ(picture.At(layout.CycleX(59), y), FromHex(kPlotBackground));
}

TEST(ShowPictureTest, BandValuesBecomeTheHeatMapBeneath) {
  const RgbPicture picture = DrawShow(KnownCycles(), Colours());
  const PlotLayout layout(60);
  EXPECT_EQ(picture.At(layout.CycleX(7), PlotLayout::BandY(4)), FromHex(0xffffff));
  EXPECT_EQ(picture.At(layout.CycleX(7), PlotLayout::BandY(5)), FromHex(HeatColour(0.0f)));
  EXPECT_EQ(picture.At(layout.CycleX(6), PlotLayout::BandY(4)), FromHex(HeatColour(0.0f)));
  // Louder is brighter all the way up.
  auto brightness = [](uint32_t c) { return (c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff); };
  for (float v = 1.0f; v <= 30.0f; v += 1.0f)
    EXPECT_GT(brightness(HeatColour(v)), brightness(HeatColour(v - 1.0f))) << v;
}

TEST(ShowPictureTest, TheTimeAxisHasATickAtEverySecond) {
  const RgbPicture picture = DrawShow(KnownCycles(), Colours());
  const PlotLayout layout(60);
  const int y = PlotLayout::kAxisTop + 1;
  for (int second = 0; second <= 3; ++second)
    EXPECT_EQ(picture.At(layout.CycleX(second * 20), y), FromHex(kPlotAxis)) << second;
  EXPECT_EQ(picture.At(layout.CycleX(10), y), FromHex(kPlotBackground));
}

// Whether any pixel of a box differs from the background: text was drawn there.
bool Inked(const RgbPicture& picture, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col)
      if (picture.At(col, row) != FromHex(kPlotBackground)) return true;
  return false;
}

// A reader finds the title, each band's frequency beside its heat-map row,
// the silence strip's name and the colour scale from dark to white-hot.
TEST(ShowPictureTest, TheLegendNamesTheRowsTheStripAndTheColours) {
  const RgbPicture picture = DrawShow(KnownCycles(), Colours(), "song.wav   MODE 1");
  const PlotLayout layout(60);
  const int right = layout.Width() - PlotLayout::kRight + 4;
  EXPECT_TRUE(Inked(picture, PlotLayout::kLeft, PlotLayout::kTitleTop, 60, 10));
  EXPECT_TRUE(Inked(picture, right, PlotLayout::kSilenceTop, 24, PlotLayout::kSilenceHeight));
  for (int b = 0; b < 18; ++b)
    EXPECT_TRUE(Inked(picture, right, PlotLayout::BandY(b), 40, PlotLayout::kBandRow)) << b;

  // The scale's first and last pixels are the heat map's two ends.
  int first = -1;
  int last = -1;
  for (int x = 0; x < picture.width; ++x) {
    const Rgb p = picture.At(x, PlotLayout::kScaleTop + 2);
    if (p == FromHex(HeatColour(0.0f)) && first < 0) first = x;
    if (p == FromHex(HeatColour(kHeatTop))) last = x;
  }
  ASSERT_GE(first, 0);
  EXPECT_EQ(last - first + 1, PlotLayout::kScaleWidth);
}

// No title drawn means a blank title row; a non-ASCII name is drawn with
// stand-ins rather than skipped, so the title keeps its length.
TEST(ShowPictureTest, ATitleOfAnyBytesIsDrawnWithinThePicture) {
  const RgbPicture blank = DrawShow(KnownCycles(), Colours());
  EXPECT_FALSE(Inked(blank, 0, 0, blank.width, PlotLayout::kSilenceTop - 2));
  const RgbPicture named =
      DrawShow(KnownCycles(), Colours(), "\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f.wav");
  EXPECT_TRUE(Inked(named, PlotLayout::kLeft, PlotLayout::kTitleTop, 8, 10));
  const RgbPicture long_title = DrawShow(KnownCycles(), Colours(), std::string(500, 'W'));
  EXPECT_EQ(long_title.width, PlotLayout(60).Width());
}

TEST(ShowPictureTest, LongRendersShareColumnsAndKeepWithinAPictureWidth) {
  struct Case {
    int cycles;
    int cycles_per_column;
  };
  for (const Case c : {Case{1, 1}, Case{300, 1}, Case{3600, 1}, Case{3601, 2}, Case{72000, 20}}) {
    const PlotLayout layout(c.cycles);
    EXPECT_EQ(layout.cycles_per_column, c.cycles_per_column) << c.cycles;
    EXPECT_LE(layout.Width(), 4096) << c.cycles;
    // The last cycle ends the rows, unless the legend needs a wider picture.
    const int rows_end = layout.CycleX(c.cycles - 1) + layout.column_width;
    EXPECT_EQ(
        std::max(rows_end, PlotLayout::kLeft + PlotLayout::kMinPlotWidth) + PlotLayout::kRight,
        layout.Width())
        << c.cycles;
  }
  // A lit cycle inside a shared column still shows.
  std::vector<PlotCycle> cycles(7200);
  cycles[4001].lit[8] = 1;
  const RgbPicture picture = DrawShow(cycles, Colours());
  const PlotLayout layout(7200);
  EXPECT_EQ(picture.At(layout.CycleX(4000), PlotLayout::ChannelY(9)), FromHex(0xff0000));
}

// The real program renders a sound file of one second of silence and one of a
// 1 kHz tone: the picture shows exactly the trace's lit cells and the silence.
class ShowPlotProgramTest : public ::testing::Test {
 protected:
  void WriteSilenceThenTone() {
    std::vector<short> data(2 * 22050, 0);
    for (std::size_t i = 22050; i < data.size(); ++i)
      data[i] =
          static_cast<short>(0.8 * 32767 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 22050));
    ASSERT_TRUE(testing::WriteSamples(folder_.Path() / "in.wav", 22050, 1, data));
  }

  int Run(const std::string& arguments) {
    const std::string command = "cd '" + folder_.Path().string() + "' && '" LUMIGLOW_BINARY "' " +
                                arguments + " >/dev/null 2>stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testing::TempFolder folder_;
};

TEST_F(ShowPlotProgramTest, ThePictureShowsTheTracesLitCellsAndTheSilence) {
  WriteSilenceThenTone();
  // Channel 10 (the tone's) is blue in the colour file; the rest keep red.
  fs::create_directories(folder_.Path() / "data");
  std::ofstream(folder_.Path() / "data" / "LedColor.dat", std::ios::binary) << "10 = 16711680\r\n";
  ASSERT_EQ(Run("--headless --offline --input in.wav --data-dir data --mode 1 "
                "--thresholds 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1 --trace t.csv --plot show.png"),
            0);
  std::ifstream png_in(folder_.Path() / "show.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(png_in)),
                          std::istreambuf_iterator<char>());
  const DecodedPicture picture = DecodePng(bytes);
  ASSERT_FALSE(picture.Empty());
  struct stat info {};
  ASSERT_EQ(::stat((folder_.Path() / "show.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  std::ifstream trace(folder_.Path() / "t.csv");
  std::string line;
  std::getline(trace, line);  // the header
  std::vector<std::vector<int>> lit;
  while (std::getline(trace, line)) {
    std::stringstream cells(line);
    std::vector<std::string> row;
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(cell);
    std::vector<int> states;
    for (int c = 0; c < 18; ++c) states.push_back(std::stoi(row[4 + c]));
    lit.push_back(states);
  }
  ASSERT_EQ(lit.size(), 40u);
  const PlotLayout layout(40);
  ASSERT_EQ(picture.width, layout.Width());
  auto pixel = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * picture.width + x) * 4;
    return Rgb{picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]};
  };
  int lit_cells = 0;
  for (int cycle = 0; cycle < 40; ++cycle)
    for (int c = 1; c <= 18; ++c) {
      const bool on = lit[cycle][c - 1] != 0;
      lit_cells += on;
      const Rgb lit_colour = c == 10 ? FromHex(0x0000ff) : FromHex(0xff0000);
      EXPECT_EQ(pixel(layout.CycleX(cycle), PlotLayout::ChannelY(c) + 3),
                on ? lit_colour : FromHex(kPlotUnlit))
          << "cycle " << cycle << " channel " << c;
    }
  // The tone lights its band (1 kHz is band 10), the silence lights nothing.
  EXPECT_GT(lit_cells, 0);
  int ch10_lit = 0;
  for (int cycle = 20; cycle < 40; ++cycle) ch10_lit += lit[cycle][9];
  EXPECT_GT(ch10_lit, 0);
  for (int cycle = 0; cycle < 20; ++cycle)
    for (int c = 0; c < 18; ++c) EXPECT_EQ(lit[cycle][c], 0) << cycle;
  const int strip = PlotLayout::kSilenceTop + 1;
  for (int cycle = 0; cycle < 19; ++cycle)
    EXPECT_EQ(pixel(layout.CycleX(cycle), strip), FromHex(kPlotSilence)) << cycle;
  for (int cycle = 24; cycle < 40; ++cycle)
    EXPECT_EQ(pixel(layout.CycleX(cycle), strip), FromHex(kPlotBackground)) << cycle;
}

TEST_F(ShowPlotProgramTest, PlotIsOnlyForOfflineRenders) {
  EXPECT_EQ(Run("--headless --input demo --plot show.png"), 2);
  EXPECT_FALSE(fs::exists(folder_.Path() / "show.png"));
}

// A picture that cannot be written is refused before the render, with the
// exit code of a bad command line, and no trace is begun.
TEST_F(ShowPlotProgramTest, AnUnwritablePictureIsRefusedBeforeTheRender) {
  EXPECT_EQ(Run("--headless --offline --input demo --trace t.csv --plot /nonexistent/x.png"), 2);
  EXPECT_FALSE(fs::exists(folder_.Path() / "t.csv"));
}

}  // namespace
}  // namespace lumiglow
