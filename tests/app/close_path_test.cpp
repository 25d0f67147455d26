// The two ways out as every face takes them, on the real steps: which keys
// setting.dat gets, and that what the user chose survives a start in which it
// could not be used (a preset that is not listed, a serial port that is not
// plugged in), while names that would leave the folder save nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/core_actions.h"
#include "app/core/program_core.h"
#include "outputs/serial_link.h"
#include "settings/settings_file.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// A core on the real steps, listening to nothing, with no start-up run.
struct CoreRig {
  static CoreActionsOptions Quiet() {
    CoreActionsOptions options;
    options.input = "demo";
    options.input_given = true;
    options.source_box = false;
    return options;
  }
  CoreActions steps{Quiet()};
  ProgramCore core{steps};
  Controls& controls = core.Ui();
  CurrentFiles& files = core.Files();
  SharedState& state() { return core.LightEngine().State(); }
};

// Closing the window on a fresh folder in manual mode.
TEST(ClosePathTest, SaveOnCloseCreatesTheFileWithItsKeysInOrder) {
  TempFolder folder{TempFolder::kEnter};
  CoreRig rig;
  rig.state().LightMode = kModeManual;
  for (int c = 1; c <= 18; ++c) rig.controls.SetState(ctl::ThresholdBar(c), c + 1);
  for (int pin = 1; pin <= 18; ++pin) rig.controls.SetState(ctl::PinBox(pin), pin == 1 ? -1 : pin);
  rig.controls.SetState(ctl::kKeyboardButton, 1);
  rig.controls.AddItem(ctl::kPresetBox, "Rock");
  rig.controls.SetState(ctl::kPresetBox, 0);
  rig.files.PresetName.Set("Rock");
  rig.controls.AddItem(ctl::kComPortBox, "COM2");
  rig.controls.SetState(ctl::kComPortBox, 0);
  rig.core.SaveOnClose({12, -3});

  std::string expected;
  for (int c = 1; c <= 18; ++c)
    expected += "fr" + std::to_string(c) + " = " + std::to_string(c + 1) + "\r\n";
  for (int pin = 1; pin <= 18; ++pin)
    expected += "OUT" + std::to_string(pin) + " = " + std::to_string(pin == 1 ? -1 : pin) + "\r\n";
  expected +=
      "KEY_LED = 1\r\nLPT_LED = 0\r\nX_form = 12\r\nY_form = -3\r\nPreset = Rock\r\n"
      "Language = \r\nInvert = 0\r\nRS232 = COM2\r\n";
  EXPECT_EQ(ReadFile(kSettingFile), expected);
  EXPECT_TRUE(ReadFile("Rock.patt"));
}

TEST(ClosePathTest, SaveOnExitKeepsTheWindowPositionAndTheSerialPort) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile, "X_form=5\r\nRS232=COM2\r\nfr1=3\r\n");
  CoreRig rig;
  rig.state().LightMode = kModeAuto;  // thresholds are not saved outside manual mode
  rig.controls.SetState(ctl::ThresholdBar(1), 30);
  rig.controls.SetState(ctl::kInvertButton, 1);
  rig.core.SaveOnExit();
  const std::string text = *ReadFile(kSettingFile);
  EXPECT_TRUE(text.starts_with("X_form = 5\r\nRS232 = COM2\r\nfr1 = 3\r\nOUT1 = "));
  EXPECT_NE(text.find("\r\nLPT_LED = 0\r\nPreset = \r\nLanguage = \r\nInvert = 1\r\n"),
            std::string::npos);
  EXPECT_TRUE(ReadFile(".patt"));  // no preset chosen: the empty name
}

struct PresetCase {
  const char* name;
  std::string preset;  // PresetName, as setting.dat gave it
  bool listed;         // whether PresetBox lists and shows it
  bool file_exists;    // whether its file is there before the save
  bool written;        // whether the save writes it
};

const PresetCase kPresetCases[] = {
    {"listed preset", "Rock", true, true, true},
    {"listed preset without a file yet", "Rock", true, false, true},
    {"unlisted preset whose file is here", "Rock", false, true, false},
    {"unlisted preset without a file", "Rock", false, false, true},
};

TEST(RememberedPresetTest, OnlyAPresetThatCouldHaveBeenLoadedIsSaved) {
  for (const PresetCase& c : kPresetCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder{TempFolder::kEnter};
    const std::string old = "Level=50\r\nARU=20\r\n";
    if (c.file_exists) WriteFile(c.preset + ".patt", old);
    CoreRig rig;
    if (c.listed) {
      rig.controls.AddItem(ctl::kPresetBox, c.preset);
      rig.controls.SetState(ctl::kPresetBox, 0);
    }
    rig.files.PresetName.Set(c.preset);
    rig.core.SaveOnExit();
    const auto now = ReadFile(c.preset + ".patt");
    if (c.written) {
      ASSERT_TRUE(now.has_value());
      EXPECT_NE(now->find("EFFECT DELAY"), std::string::npos);
    } else {
      EXPECT_EQ(now, old);
    }
    // The name stays in setting.dat either way.
    EXPECT_NE(ReadFile("setting.dat")->find("Preset = " + c.preset + "\r\n"), std::string::npos);
  }
}

TEST(RememberedPresetTest, NamesThatLeaveTheFolderSelectAndSaveNothing) {
  for (const std::string name : {"../out/evil", "/tmp/evil", ".."}) {
    SCOPED_TRACE(name);
    TempFolder folder{TempFolder::kEnter};
    fs::create_directory("out");
    CoreRig rig;
    rig.files.PresetName.Set(name);
    rig.files.LanguageName.Set(name);
    rig.controls.AddItem(ctl::kPresetBox, name);  // even a box showing it loads nothing
    rig.controls.SetState(ctl::kPresetBox, 0);
    WriteFile("..patt", "Level=7\r\n");
    rig.steps.LoadPreset(rig.core.Context(), name);
    EXPECT_NE(rig.controls.State(ctl::kLevelBar), 7);
    rig.controls.ClearItems(ctl::kPresetBox);
    rig.core.SaveOnExit();
    EXPECT_TRUE(fs::is_empty("out"));
    EXPECT_FALSE(fs::exists("/tmp/evil.patt"));
    EXPECT_EQ(ReadFile("setting.dat")->find(name + "\r\n"), std::string::npos);
  }
}

TEST(RememberedPortTest, AnAbsentPortIsSavedAsItsPort) {
  TempFolder folder{TempFolder::kEnter};
  CoreRig rig;
  rig.controls.AddItem(ctl::kComPortBox, AbsentPortItem("/dev/ttyUSB7", "absent"));
  rig.controls.SetState(ctl::kComPortBox, 0);
  rig.core.SaveOnClose({});
  EXPECT_NE(ReadFile("setting.dat")->find("RS232 = /dev/ttyUSB7\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lumiglow
