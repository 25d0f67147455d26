/*
 * Tests reading and writing the settings file kSettingFile and the colour file kColourFile inside
 * an entered temporary folder. The read functions fill EarlySettings, CurrentFiles,
 * DisplayColours, ControlSettings and the controls, holding values in their ranges and keeping
 * start values when a key or the file is missing. The save functions rewrite single keys or
 * groups, and the tests read them back. Parameterised cases cover the colour defaults and damaged
 * files, where a save must keep the existing content.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "settings/saving_sequences.h"
#include "settings_rig.h"
#include "temp_folder.h"
#include "texts/cp1251.h"

namespace lumiglow {
namespace {

using testing::ReadFile;
using testing::SettingsRig;
using testing::TempFolder;
using testing::WriteFile;

TEST(SettingsFileTest, EarlySettingsReadNumbersInEveryFormAndTheNames) {
  TempFolder folder{TempFolder::kEnter};
  // Numbers may be decimal, signed, $-prefixed hex or %-prefixed binary: $1F gives 31, and %101
  // gives 4 + 0 + 1 = 5. The preset name loses its trailing space.
  WriteFile(
      kSettingFile,
      "X_form = 100\r\nY_form=-5\r\nPID=$1F\r\nVID=%101\r\nPreset = Rock \r\nLanguage=English\r\n");
  CurrentFiles files;
  const EarlySettings early = ReadEarlySettings(files);
  EXPECT_EQ(early.X_form, 100);
  EXPECT_EQ(early.Y_form, -5);
  EXPECT_EQ(early.PID, 31);
  EXPECT_EQ(early.VID, 5);
  EXPECT_EQ(files.PresetName.Get(), "Rock");
  EXPECT_EQ(files.LanguageName.Get(), "English");
}

TEST(SettingsFileTest, EarlySettingsWithoutTheFileKeepTheStartValues) {
  TempFolder folder{TempFolder::kEnter};
  CurrentFiles files;
  const EarlySettings early = ReadEarlySettings(files);
  EXPECT_EQ(early.X_form, 0);
  EXPECT_EQ(early.VID, 0);
  EXPECT_EQ(files.PresetName.Get(), "");
  // Reading does not create the file.
  EXPECT_FALSE(ReadFile(kSettingFile));
}

// file is nullopt when no colour file is written. The four numbers are the expected entry 0,
// entries 1 to 18, SpectrColor and BkSpectrColor.
struct ColourCase {
  const char* name;
  std::optional<std::string> file;
  int32_t unlit, lit, spectrum, background;
};

class ReadColoursTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ReadColoursTest, FileOrMissingFileColours) {
  TempFolder folder{TempFolder::kEnter};
  if (GetParam().file) WriteFile(kColourFile, *GetParam().file);
  DisplayColours colours;
  colours.ChannelColours[5] = 1;  // whatever was there before
  ReadColours(colours);
  EXPECT_EQ(colours.ChannelColours[0], GetParam().unlit);
  for (int c = 1; c <= 18; ++c) EXPECT_EQ(colours.ChannelColours[c], GetParam().lit) << c;
  EXPECT_EQ(colours.SpectrColor, GetParam().spectrum);
  EXPECT_EQ(colours.BkSpectrColor, GetParam().background);
  // BrLedColor and GdSpectrColor come out the same in every case, whatever the file holds.
  EXPECT_EQ(colours.BrLedColor, 13619151);
  EXPECT_EQ(colours.GdSpectrColor, 13619151);
}

// When a file exists, a missing "0" key gives 255, unlike the missing-file case. Values are read
// as decimal only, so "$10" gives 0 and "12abc" keeps its leading 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadColoursTest,
    ::testing::Values(
        ColourCase{"Missing", std::nullopt, 12303291, 255, 65280, 7039851},
        ColourCase{"OnlySpectrColorMakesEveryLightRed", "SpectrColor=1\r\n", 255, 255, 1, 7039851},
        ColourCase{"DecimalOnly", "0=$10\r\nBkSpectrColor=12abc\r\n", 0, 255, 65280, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileTest, ControlSettingsGoIntoTheirControlsAndTheScanGetsTheSerialPort) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile,
            "fr1=39\r\nfr2=50\r\nfr3=-1\r\nfr4=$A\r\nKEY_LED=1\r\nLPT_LED=2\r\nOUT1=-1\r\n"
            "OUT2=0\r\nOUT3=18\r\nOUT4=19\r\nInvert=1\r\nRS232=COM3\r\n");
  Controls controls;
  std::string scanned = "<no scan>";
  // The scan callback receives the RS232 value once the file has opened, and opened reports that
  // the file was read.
  const ControlSettings read =
      ReadControlSettings(controls, [&](const std::string& rs232) { scanned = rs232; });
  EXPECT_TRUE(read.opened);
  EXPECT_EQ(read.RS232, "COM3");
  EXPECT_EQ(scanned, "COM3");
  EXPECT_EQ(controls.State(ctl::ThresholdBar(1)), 39);
  EXPECT_EQ(controls.State(ctl::ThresholdBar(2)), 39);  // held by the bar
  // fr3=-1 is raised to 0, and fr4=$A reads as hex 10.
  EXPECT_EQ(controls.State(ctl::ThresholdBar(3)), 0);
  EXPECT_EQ(controls.State(ctl::ThresholdBar(4)), 10);
  EXPECT_EQ(controls.State(ctl::ThresholdBar(5)), 15);  // missing key: the bar as it starts
  EXPECT_EQ(controls.State(ctl::kKeyboardButton), 1);
  // LPT_LED=2 still shows the button as pressed, with state 1.
  EXPECT_EQ(controls.State(ctl::kLptButton), 1);
  // OUT3=18 is kept while OUT4=19 becomes -1. The absent OUT5 gives 0 in an opened file, unlike
  // the -1 a missing file leaves.
  EXPECT_EQ(controls.State(ctl::PinBox(1)), -1);
  EXPECT_EQ(controls.State(ctl::PinBox(2)), 0);
  EXPECT_EQ(controls.State(ctl::PinBox(3)), 18);
  EXPECT_EQ(controls.State(ctl::PinBox(4)), -1);
  EXPECT_EQ(controls.State(ctl::PinBox(5)), 0);
  EXPECT_EQ(controls.State(ctl::kInvertButton), 1);
}

TEST(SettingsFileTest, MissingSerialKeyReadsAsNo) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile, "Invert=0\r\n");
  Controls controls;
  // The default is compared as CP1251 bytes, hence the conversion of the expected text.
  EXPECT_EQ(ReadControlSettings(controls).RS232, Cp1251FromUtf8("Нет"));
}

TEST(SettingsFileTest, OutputDelayIsHeldInItsRange) {
  // OUT_DELAY is held between 0 and 20, so -3 gives 0 and 99 gives 20, and text that is not a
  // number reads as 0.
  const std::vector<std::pair<std::string, int>> cases = {{"", 0},
                                                          {"OUT_DELAY=5\r\n", 5},
                                                          {"OUT_DELAY=-3\r\n", 0},
                                                          {"OUT_DELAY=99\r\n", 20},
                                                          {"OUT_DELAY=abc\r\n", 0},
                                                          {"OUT_DELAY=20\r\n", 20}};
  for (const auto& [text, cycles] : cases) {
    TempFolder folder{TempFolder::kEnter};
    WriteFile(kSettingFile, "Invert=0\r\n" + text);
    Controls controls;
    EXPECT_EQ(ReadControlSettings(controls).OUT_DELAY, cycles) << text;
  }
}

// OUT_DELAY=4 alone reads as 200 ms; OUT_DELAY_MS, when there, replaces it.
TEST(SettingsFileTest, OutputDelayInMillisecondsComesFromEitherKey) {
  struct Case {
    std::string text;
    int ms;
    bool users;  // OUT_DELAY_MS present
  };
  // OUT_DELAY_MS wins even when it is 0, and it is held between 0 and 5000, so 7000 gives 5000 and
  // -5 gives 0.
  const std::vector<Case> cases = {{"", 0, false},
                                   {"OUT_DELAY=4\r\n", 200, false},
                                   {"OUT_DELAY_MS=130\r\n", 130, true},
                                   {"OUT_DELAY=4\r\nOUT_DELAY_MS=0\r\n", 0, true},
                                   {"OUT_DELAY_MS=7000\r\n", 5000, true},
                                   {"OUT_DELAY_MS=-5\r\n", 0, true}};
  for (const Case& c : cases) {
    TempFolder folder{TempFolder::kEnter};
    WriteFile(kSettingFile, "Invert=0\r\n" + c.text);
    Controls controls;
    const ControlSettings read = ReadControlSettings(controls);
    EXPECT_EQ(read.OutputDelayMs(), c.ms) << c.text;
    EXPECT_EQ(read.OUT_DELAY_MS.has_value(), c.users) << c.text;
  }
}

TEST(SettingsFileTest, SavedOutputDelayIsReadBack) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile, "OUT_DELAY=4\r\n");
  // The saved 640 ms is read back in place of the 200 ms that OUT_DELAY=4 alone would give.
  SaveOutputDelayMs(640);
  Controls controls;
  EXPECT_EQ(ReadControlSettings(controls).OutputDelayMs(), 640);
}

TEST(SettingsFileTest, DmxKeysGiveUniverseStartAndLevelAndFillTheBoxes) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile, "DMX_UNIVERSE = 3\r\nDMX_START = 600\r\nDMX_LEVEL = 1\r\n");
  Controls controls;
  const DmxSettings dmx = ReadControlSettings(controls).dmx;
  // DMX_START=600 comes back as 495 and fills the start box, and DMX_LEVEL=1 sets
  // brightness_level.
  EXPECT_EQ(dmx, (DmxSettings{3, 495, true}));
  EXPECT_EQ(controls.State(ctl::kDmxUniverseBox), 3);
  EXPECT_EQ(controls.State(ctl::kDmxStartBox), 495);
  // Given the level flag, ChosenDmxSettings rebuilds the same settings from the two boxes.
  EXPECT_EQ(ChosenDmxSettings(controls, true), dmx);
}

TEST(SettingsFileTest, GpioAndRelayKeysAsWritten) {
  struct Case {
    std::string text;
    GpioSettings gpio;
    int relay_min_ms;
  };
  // GPIO_LINES may be separated by commas or spaces, so "4 5 6" matches "4,5,6". RELAY_MIN_MS is
  // held between 0 and 60000, so -4 gives 0 and 900000 gives 60000. A file with no GPIO keys
  // leaves the default GpioSettings.
  const Case cases[] = {
      {"Invert=0\r\n", GpioSettings(), 0},
      {"GPIO_CHIP = gpiochip0\r\nGPIO_LINES = 17,27,-1,22\r\nGPIO_ACTIVE_LOW = 1\r\n"
       "RELAY_MIN_MS = 250\r\n",
       ParseGpioSettings("gpiochip0", "17,27,-1,22", "1"), 250},
      {"GPIO_CHIP=pinctrl-bcm2711\r\nGPIO_LINES=4 5 6\r\nRELAY_MIN_MS=-4\r\n",
       ParseGpioSettings("pinctrl-bcm2711", "4,5,6"), 0},
      {"RELAY_MIN_MS=900000\r\n", GpioSettings(), 60000},
  };
  for (const Case& c : cases) {
    TempFolder folder{TempFolder::kEnter};
    WriteFile(kSettingFile, c.text);
    Controls controls;
    const ControlSettings read = ReadControlSettings(controls);
    EXPECT_EQ(read.gpio, c.gpio) << c.text;
    EXPECT_EQ(read.RELAY_MIN_MS, c.relay_min_ms) << c.text;
  }
}

TEST(SettingsFileTest, SavedDmxKeysReadBackAndLeaveTheLevelAlone) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile, "DMX_LEVEL = 1\r\nInvert = 0\r\n");
  // A missing universe is saved and read back as missing. The save does not rewrite DMX_LEVEL, so
  // brightness_level stays true in both rounds.
  for (const DmxSettings& dmx : {DmxSettings{12, 40, false}, DmxSettings{std::nullopt, 7, false}}) {
    SaveDmxSettings(dmx);
    Controls controls;
    const DmxSettings read = ReadControlSettings(controls).dmx;
    EXPECT_EQ(read.universe, dmx.universe);
    EXPECT_EQ(read.start, dmx.start);
    EXPECT_TRUE(read.brightness_level);
  }
}

TEST(SettingsFileTest, DdpKeysGiveOneStripEachWithItsPixelCount) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile,
            "DDP = wled-kitchen.local\r\nDDP2 = 10.0.0.7:4049\r\nDDP2_PIXELS = 300\r\n"
            "DDP3 =\r\nDDP3_PIXELS = 60\r\nDDP8 = [fe80::1]\r\nDDP8_PIXELS = 0\r\n");
  Controls controls;
  // DDP8 is read although DDP4 to DDP7 are absent, and the empty address drops DDP3. Port 4048 and
  // 180 pixels are the defaults, the brackets around the IPv6 address are removed, and a pixel
  // count of 0 becomes 1.
  EXPECT_EQ(ReadControlSettings(controls).ddp,
            (std::vector<DdpTarget>{
                {"wled-kitchen.local", 4048, 180}, {"10.0.0.7", 4049, 300}, {"fe80::1", 4048, 1}}));
  // The third argument gives a host:port strip, which becomes the first in the list.
  EXPECT_EQ(ReadControlSettings(controls, {}, "127.0.0.1:5000").ddp.front(),
            (DdpTarget{"127.0.0.1", 5000, 180}));
  WriteFile(kSettingFile, "Invert = 0\r\n");
  // Without DDP keys or an argument the list is empty.
  EXPECT_TRUE(ReadControlSettings(controls).ddp.empty());
}

TEST(SettingsFileTest, TheCommandLinesStripNeedsNoFile) {
  TempFolder folder{TempFolder::kEnter};
  Controls controls;
  EXPECT_EQ(ReadControlSettings(controls, {}, "strip.local").ddp,
            (std::vector<DdpTarget>{{"strip.local", 4048, 180}}));
}

TEST(SettingsFileTest, WithoutTheFileControlsKeepTheirStartAndNoScanRuns) {
  TempFolder folder{TempFolder::kEnter};
  Controls controls;
  bool scanned = false;
  // ThresholdBar 15, PinBox -1 and Invert 0 are the controls' start values, left untouched when
  // the file is missing.
  const ControlSettings read = ReadControlSettings(controls, [&](const auto&) { scanned = true; });
  EXPECT_FALSE(read.opened);
  EXPECT_FALSE(scanned);
  EXPECT_EQ(controls.State(ctl::ThresholdBar(7)), 15);
  EXPECT_EQ(controls.State(ctl::PinBox(7)), -1);
  EXPECT_EQ(controls.State(ctl::kInvertButton), 0);
}

TEST(SettingsFileTest, ThresholdsLoadOnlyFromAnExistingFileAndSaveOnlyInManualMode) {
  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  // Loading with no file leaves ThresholdsLoaded at 0 and bar 1 at its start value 15.
  rig.thresholds.LoadThresholds();
  EXPECT_EQ(rig.state().ThresholdsLoaded, 0);
  EXPECT_EQ(rig.controls.State(ctl::ThresholdBar(1)), 15);

  rig.state().LightMode = kModeAuto;
  // In auto mode the save writes nothing, so the file is not even created.
  rig.thresholds.SaveThresholds();
  EXPECT_FALSE(ReadFile(kSettingFile));

  rig.state().LightMode = kModeManual;
  // Bar c holds c, so a load that mixed up channels would fail. The bars are zeroed before
  // loading, so their values can only come from the file.
  for (int c = 1; c <= 18; ++c) rig.controls.SetState(ctl::ThresholdBar(c), c);
  rig.thresholds.SaveThresholds();
  for (int c = 1; c <= 18; ++c) rig.controls.SetState(ctl::ThresholdBar(c), 0);
  rig.thresholds.LoadThresholds();
  EXPECT_EQ(rig.state().ThresholdsLoaded, 1);
  for (int c = 1; c <= 18; ++c) EXPECT_EQ(rig.controls.State(ctl::ThresholdBar(c)), c);
}

TEST(SettingsFileTest, SaveOnLanguageChangeWritesItsKeysInOrder) {
  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  rig.controls.AddItem(ctl::kLanguageBox, "English");
  rig.controls.SetState(ctl::kLanguageBox, 0);
  // {1, 2} is the window position written as X_form and Y_form. The text before KEY_LED is cut off
  // so that exactly these seven keys are compared in order, and the empty preset name writes no
  // ".patt" file.
  SaveOnLanguageChange(rig.context, {1, 2});
  const std::string text = *ReadFile(kSettingFile);
  EXPECT_EQ(text.substr(text.find("KEY_LED")),
            "KEY_LED = 0\r\nLPT_LED = 0\r\nX_form = 1\r\nY_form = 2\r\nPreset = \r\n"
            "Language = English\r\nInvert = 0\r\n");
  EXPECT_FALSE(ReadFile(".patt"));
}

TEST(SettingsFileTest, MinimisedWindowPositionIsNotSaved) {
  TempFolder folder{TempFolder::kEnter};
  // The minimised flag stops the save; -32000 is passed along with it.
  SaveWindowPosition({-32000, -32000}, true);
  EXPECT_FALSE(ReadFile(kSettingFile));
  SaveWindowPosition({40, 50}, false);
  // The first save creates the file holding only the two position keys.
  EXPECT_EQ(ReadFile(kSettingFile), "X_form = 40\r\nY_form = 50\r\n");
}

TEST(SettingsFileTest, ChannelColourIsKeptOnlyWhenTheColourFileExists) {
  TempFolder folder{TempFolder::kEnter};
  DisplayColours colours;
  // Without the colour file nothing is saved: the call returns false, entry 7 keeps 255 and no
  // file is created.
  EXPECT_FALSE(SaveChannelColour(7, 0x123456, colours));
  EXPECT_EQ(colours.ChannelColours[7], 255);
  EXPECT_FALSE(ReadFile(kColourFile));

  WriteFile(kColourFile, "0=1\r\n");
  EXPECT_FALSE(SaveChannelColour(7, -1, colours));  // the chooser was cancelled
  EXPECT_EQ(ReadFile(kColourFile), "0=1\r\n");
  EXPECT_TRUE(SaveChannelColour(7, 0x123456, colours));
  EXPECT_EQ(colours.ChannelColours[7], 0x123456);
  // A successful save rewrites every line with " = " spacing and adds key 7 in decimal: 0x123456 =
  // 1193046.
  EXPECT_EQ(ReadFile(kColourFile), "0 = 1\r\n7 = 1193046\r\n");
}

struct BadInput {
  const char* name;
  std::string bytes;
};

// The fixed seed gives the same 65536 bytes on every run, and the char cast cuts each 32-bit
// output to one byte.
std::string BinaryBytes() {
  std::mt19937 random(7);
  std::string bytes(65536, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class BadSettingsFileTest : public ::testing::TestWithParam<BadInput> {};

// Every reader must fall back to defaults on the damaged file. The later save must keep the
// content, with at least half its bytes remaining, and still let the new X_form=3 be read back.
TEST_P(BadSettingsFileTest, DefaultsApplyAndTheContentSurvivesASave) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile, GetParam().bytes);
  CurrentFiles files;
  const EarlySettings early = ReadEarlySettings(files);
  EXPECT_EQ(early.X_form, 0);
  EXPECT_EQ(early.PID, 0);
  SettingsRig rig;
  ReadControlSettings(rig.controls);
  rig.thresholds.LoadThresholds();
  SaveWindowPosition({3, 4}, false);
  const std::string after = *ReadFile(kSettingFile);
  EXPECT_GE(after.size(), GetParam().bytes.size() / 2);  // nothing was cut away
  CurrentFiles again;
  EXPECT_EQ(ReadEarlySettings(again).X_form, 3);
}

// 10 << 20 bytes is 10 MiB on one line with no line end. The third case puts invalid UTF-8 after a
// UTF-8 byte-order mark and ends on a cut-off sequence.
INSTANTIATE_TEST_SUITE_P(Cases, BadSettingsFileTest,
                         ::testing::Values(BadInput{"Binary", BinaryBytes()},
                                           BadInput{"OneTenMegabyteLine",
                                                    std::string(10 << 20, 'x')},
                                           BadInput{"InvalidUtf8AfterTheMark",
                                                    "\xEF\xBB\xBF"
                                                    "X_form=\xFF\xFE\r\nPreset=\xE2\x82\r\n\xC3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow
