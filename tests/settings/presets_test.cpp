/*
 * Exercises the preset functions against .patt files written into a temporary folder that each
 * test enters. ListPresets fills the preset box from a folder and selects a name. LoadPreset reads
 * the selected file into bars, state and the effect file name, and SavePreset writes them back.
 * ChangePreset saves the outgoing preset before it loads the chosen one. Every call works on the
 * same SettingsRig controls, state and files, so a test sets them up, calls in order and then
 * checks those objects.
 */
#include "settings/presets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "texts/cp1251.h"
#include "settings_rig.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::SettingsRig;
using testing::TempFolder;
using testing::WriteFile;

// Reads the items in index order, so comparing the vector also checks how the listing was sorted.
std::vector<std::string> Items(const Controls& controls, int box) {
  std::vector<std::string> items;
  for (int i = 0; i < controls.ItemCount(box); ++i) items.push_back(controls.ItemText(box, i));
  return items;
}

// Matches the exact text. If several items match, the last one stays selected; with no match the
// selection is left as it was.
void SelectPreset(SettingsRig& rig, const std::string& name) {
  for (int i = 0; i < rig.controls.ItemCount(ctl::kPresetBox); ++i)
    if (rig.controls.ItemText(ctl::kPresetBox, i) == name)
      rig.controls.SetState(ctl::kPresetBox, i);
}

TEST(PresetsTest, ListingIsSortedByByteAndSelectsTheExactName) {
  TempFolder folder{TempFolder::kEnter};
  // Only regular files ending in exactly ".patt" are listed. "c.PATT", "x.lng" and the directory
  // "dir.patt" drop out, and ".patt" gives the empty name.
  for (const char* name : {"b.patt", "A.patt", "a.patt", ".patt", "c.PATT", "Рок.patt", "x.lng"})
    WriteFile(name, "");
  fs::create_directory("dir.patt");
  Controls controls;
  ListPresets(folder.Folder(), "a", controls);
  const std::string rock = Cp1251FromUtf8("Рок");
  // Byte order puts "" first, then "A" (0x41) before "a" (0x61), and the Cyrillic name last
  // because its CP1251 bytes are above 0x7F. The name was written to disk as UTF-8 but is listed
  // in CP1251.
  EXPECT_EQ(Items(controls, ctl::kPresetBox), (std::vector<std::string>{"", "A", "a", "b", rock}));
  // Index 2 is "a", not "A", because the selection matches letter case exactly.
  EXPECT_EQ(controls.State(ctl::kPresetBox), 2);

  Controls cyrillic;
  ListPresets(folder.Folder(), rock, cyrillic);
  EXPECT_EQ(cyrillic.Text(ctl::kPresetBox), rock);

  Controls none;
  ListPresets(folder.Folder(), "B", none);  // letter case counts
  EXPECT_EQ(none.State(ctl::kPresetBox), -1);

  Controls missing;
  // A folder that cannot be read leaves the box empty instead of failing.
  ListPresets(folder.Folder() + "no/such/", "a", missing);
  EXPECT_EQ(missing.ItemCount(ctl::kPresetBox), 0);
}

TEST(PresetsTest, LoadingSetsBarsModeEffectAndEffectFile) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("Rock.patt",
            "Level=50\r\nARU=20\r\nBright=$F\r\nStep=300\r\nEFFECT CMU=257\r\nEFFECT SDU=-2\r\n"
            "EFFECT FILE = my.sdu\r\nEFFECT DELAY=4\r\n");
  SettingsRig rig;
  ListPresets(folder.Folder(), "Rock", rig.controls);
  // Bright=$F reads as hex 15, and the step bar holds Step=300 at 255. EFFECT CMU=257 keeps only
  // its low 8 bits, 257 - 256 = 1. The spaces around "EFFECT FILE = my.sdu" are trimmed.
  LoadPreset(rig.context);
  EXPECT_EQ(rig.controls.State(ctl::kLevelBar), 50);
  EXPECT_EQ(rig.controls.State(ctl::kAgcBar), 20);
  EXPECT_EQ(rig.controls.State(ctl::kBrightBar), 15);
  EXPECT_EQ(rig.controls.State(ctl::kStepBar), 255);
  EXPECT_EQ(rig.state().LightMode, 1);  // kept in 8 bits
  EXPECT_EQ(rig.controls.State(ctl::kModeBox), 1);
  // A negative effect index is kept as written.
  EXPECT_EQ(rig.state().EffectIndex, -2);
  EXPECT_EQ(rig.files.EffectFileName.Get(), "my.sdu");
  EXPECT_EQ(rig.controls.State(ctl::kSpeedBar), 4);
}

TEST(PresetsTest, FileWithOnlyTheEffectDelaySetsEverythingElseToZero) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("p.patt", "EFFECT DELAY=3\r\n");
  SettingsRig rig;
  rig.files.EffectFileName.Set("other.sdu");
  rig.state().LightMode = 2;
  rig.state().EffectIndex = 5;
  ListPresets(folder.Folder(), "p", rig.controls);
  LoadPreset(rig.context);
  // Each key missing from the file reads as zero, so values set before the load are overwritten
  // rather than kept.
  EXPECT_EQ(rig.controls.State(ctl::kLevelBar), 0);
  EXPECT_EQ(rig.controls.State(ctl::kAgcBar), 1);  // the bar's lowest position
  EXPECT_EQ(rig.controls.State(ctl::kBrightBar), 0);
  EXPECT_EQ(rig.controls.State(ctl::kStepBar), 0);
  EXPECT_EQ(rig.state().LightMode, 0);
  EXPECT_EQ(rig.state().EffectIndex, 0);
  // A missing EFFECT FILE falls back to "effect.sdu" and does not keep "other.sdu".
  EXPECT_EQ(rig.files.EffectFileName.Get(), "effect.sdu");
  EXPECT_EQ(rig.controls.State(ctl::kSpeedBar), 3);
}

TEST(PresetsTest, PresetThatDoesNotOpenChangesNothing) {
  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  LoadPreset(rig.context);  // no selection: the file ".patt"
  // The level bar keeps its start value 35, and the load creates no file.
  EXPECT_EQ(rig.controls.State(ctl::kLevelBar), 35);
  EXPECT_EQ(rig.controls.State(ctl::kSpeedBar), 0);
  EXPECT_EQ(rig.files.EffectFileName.Get(), "effect.sdu");
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(PresetsTest, NewPresetFileHoldsItsKeysInSaveOrder) {
  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  rig.files.PresetName.Set("New");
  rig.state().MasterLevel = 44;
  rig.state().AgcPeriod = 9;
  rig.state().LightMode = 3;
  rig.state().EffectIndex = 2;
  rig.controls.SetState(ctl::kSpeedBar, 5);
  SavePreset(rig.context);
  // Bright 11 and Step 40 come from the bars' start states. Level is taken from MasterLevel in the
  // state, not from the level bar, and each saved line uses " = " and a CRLF end.
  EXPECT_EQ(ReadFile("New.patt"),
            "Bright = 11\r\nStep = 40\r\nLevel = 44\r\nARU = 9\r\nEFFECT CMU = 3\r\n"
            "EFFECT SDU = 2\r\nEFFECT FILE = effect.sdu\r\nEFFECT DELAY = 5\r\n");
}

// Snapshot of everything a preset sets. The defaulted == compares every field, so one EXPECT_EQ
// checks them all.
struct Playing {
  int level, agc, bright, step, mode, effect, speed;
  std::string effect_file;
  bool operator==(const Playing&) const = default;
};

Playing Current(SettingsRig& rig) {
  const Controls& c = rig.controls;
  return {c.State(ctl::kLevelBar), c.State(ctl::kAgcBar),         c.State(ctl::kBrightBar),
          c.State(ctl::kStepBar),  rig.state().LightMode,         rig.state().EffectIndex,
          c.State(ctl::kSpeedBar), rig.files.EffectFileName.Get()};
}

TEST(PresetsTest, SwitchingAToBToARestoresA) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("A.patt",
            "Level=10\r\nARU=11\r\nBright=1\r\nStep=2\r\nEFFECT CMU=2\r\nEFFECT SDU=3\r\n");
  WriteFile("B.patt",
            "Level=50\r\nARU=51\r\nBright=5\r\nStep=6\r\nEFFECT CMU=1\r\nEFFECT SDU=7\r\n"
            "EFFECT FILE=b.sdu\r\nEFFECT DELAY=5\r\n");
  SettingsRig rig;
  rig.files.PresetName.Set("A");
  ListPresets(folder.Folder(), "A", rig.controls);
  LoadPreset(rig.context);
  // The user moves some controls, and the worker copies the bars.
  rig.controls.SetState(ctl::kLevelBar, 22);
  rig.controls.SetState(ctl::kStepBar, 99);
  rig.controls.SetState(ctl::kSpeedBar, 1);
  rig.state().EffectIndex = 4;
  rig.TakeWorkerCopies();
  // a holds the user's changes, which A.patt does not contain. Getting them back later shows that
  // ChangePreset saved A before loading B.
  const Playing a = Current(rig);

  SelectPreset(rig, "B");
  // A lit channel before the switch lets the test see ChangePreset turn the channels off.
  rig.engine.SetChannel(0, 1);
  ChangePreset(rig.context);
  EXPECT_EQ(rig.files.PresetName.Get(), "B");
  // B.patt sets every field. CMU=1 and SDU=7 go into the state, and EFFECT FILE and DELAY go into
  // the file name and the speed bar.
  EXPECT_EQ(Current(rig), (Playing{50, 51, 5, 6, 1, 7, 5, "b.sdu"}));
  EXPECT_EQ(rig.state().ChannelStates[3], 0);  // all channels off

  rig.TakeWorkerCopies();
  SelectPreset(rig, "A");
  ChangePreset(rig.context);
  // A.patt was written without EFFECT DELAY, so speed 1 here can only come from the save made when
  // leaving A.
  EXPECT_EQ(Current(rig), a);
}

TEST(PresetsTest, ChoosingTheCurrentPresetDoesNothing) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("A.patt", "Level=10\r\n");
  SettingsRig rig;
  rig.files.PresetName.Set("A");
  ListPresets(folder.Folder(), "A", rig.controls);
  rig.controls.SetState(ctl::kLevelBar, 30);
  // The selection equals PresetName, so neither a save nor a load happens. A save would rewrite
  // the file with " = " spacing, and a load would set the level bar to 10.
  ChangePreset(rig.context);
  EXPECT_EQ(ReadFile("A.patt"), "Level=10\r\n");
  EXPECT_EQ(rig.controls.State(ctl::kLevelBar), 30);
}

TEST(PresetsTest, ManualPresetLoadsTheThresholdsOthersZeroThem) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("setting.dat", "fr1=33\r\n");
  WriteFile("Manual.patt", "EFFECT CMU=1\r\n");
  WriteFile("Auto.patt", "EFFECT CMU=2\r\n");
  SettingsRig rig;
  ListPresets(folder.Folder(), "", rig.controls);
  SelectPreset(rig, "Manual");
  ChangePreset(rig.context);
  // Switching to Manual (EFFECT CMU=1) reads the thresholds from setting.dat, so fr1=33 reaches
  // the first bar and ThresholdsLoaded becomes 1.
  EXPECT_EQ(rig.controls.State(ctl::ThresholdBar(1)), 33);
  EXPECT_EQ(rig.state().ThresholdsLoaded, 1);
  SelectPreset(rig, "Auto");
  ChangePreset(rig.context);
  // Switching to Auto (EFFECT CMU=2) sets the threshold bars to zero; bars 1 and 2 are checked.
  EXPECT_EQ(rig.controls.State(ctl::ThresholdBar(1)), 0);
  EXPECT_EQ(rig.controls.State(ctl::ThresholdBar(2)), 0);
}

}  // namespace
}  // namespace lumiglow
