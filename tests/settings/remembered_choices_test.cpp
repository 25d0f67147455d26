// What the user chose survives a start in which it could not be used: a preset
// that is not listed, a language that is not listed, a serial port that is not
// plugged in. Names that would leave the folder select and save nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "outputs/serial_link.h"
#include "settings/file_names.h"
#include "settings/presets.h"
#include "settings/saving_sequences.h"
#include "settings_rig.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::SettingsRig;
using testing::TempFolder;
using testing::WriteFile;

TEST(FileNameTest, NamesThatStayInTheFolder) {
  struct Case {
    std::string name;
    bool stays;
  };
  const Case cases[] = {
      {"Rock", true},
      {"", true},  // ".patt", as a missing name always gave
      {"..Rock", true},
      {"Rock..", true},
      {".", false},
      {"..", false},
      {"../outside/evil", false},
      {"/etc/passwd", false},
      {"sub/Rock", false},
      {std::string("Ro\0ck", 5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNameInFolder(c.name), c.stays) << c.name;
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
    SettingsRig rig;
    if (c.listed) {
      rig.controls.AddItem(ctl::kPresetBox, c.preset);
      rig.controls.SetState(ctl::kPresetBox, 0);
    }
    rig.files.PresetName.Set(c.preset);
    SaveOnExit(rig.context);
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
    SettingsRig rig;
    rig.files.PresetName.Set(name);
    rig.files.LanguageName.Set(name);
    rig.controls.AddItem(ctl::kPresetBox, name);  // even a box showing it loads nothing
    rig.controls.SetState(ctl::kPresetBox, 0);
    WriteFile("..patt", "Level=7\r\n");
    LoadPreset(rig.context);
    EXPECT_NE(rig.controls.State(ctl::kLevelBar), 7);
    rig.controls.ClearItems(ctl::kPresetBox);
    SaveOnExit(rig.context);
    EXPECT_TRUE(fs::is_empty("out"));
    EXPECT_FALSE(fs::exists("/tmp/evil.patt"));
    EXPECT_EQ(ReadFile("setting.dat")->find(name + "\r\n"), std::string::npos);
  }
}

TEST(RememberedPortTest, AnAbsentPortIsSavedAsItsPort) {
  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  SaveOnClose(rig.context, {}, AbsentPortItem("/dev/ttyUSB7", "absent"));
  EXPECT_NE(ReadFile("setting.dat")->find("RS232 = /dev/ttyUSB7\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lumiglow
