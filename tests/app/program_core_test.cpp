// The core's router and preset switch, on the real steps, in a folder of
// their own: what a control event from any face does to the files and boxes.
#include "app/core/program_core.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/core_actions.h"
#include "settings/languages.h"
#include "settings/presets.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteFile;

// A face with no window, at a place of its own.
class QuietFace : public ProgramFace {
 public:
  std::string ProgramFolder() const override { return folder; }
  void ShowMissingLibrary(const std::string&, const std::string&) override {}
  void OnStartupStep(FaceStep, const EarlySettings&) override {}
  void LanguageApplied(const TrayMenuTexts& texts, const std::string&) override {
    tray_exit = texts.exit;
  }
  WindowPosition Position() const override { return {5, 6}; }
  void OnWindowControl(const ControlEvent& event) override {
    window_events.push_back(event.number);
  }

  std::string folder;
  std::string tray_exit;
  std::vector<int> window_events;
};

class ProgramCoreTest : public ::testing::Test {
 protected:
  ProgramCoreTest() {
    face.folder = folder.Folder();
    options.input = "demo";
    options.input_given = true;
    options.source_box = false;
  }

  TempFolder folder{TempFolder::kEnter};
  QuietFace face;
  CoreActionsOptions options;
};

TEST_F(ProgramCoreTest, LanguageChoiceKeepsEveryBoxSelectionAndSavesTheSettings) {
  fs::copy_file(LUMIGLOW_SOURCE_DIR "/assets/English.lng", "English.lng");
  WriteFile("Rock.patt", "");
  CoreActions steps(options);
  ProgramCore core(steps);
  Controls& controls = core.Ui();
  ListPresets(folder.Folder(), "Rock", controls);
  ListLanguages(folder.Folder(), "", controls);
  core.Files().PresetName.Set("Rock");
  core.LightEngine().State().EffectIndex = 0;
  controls.SetState(ctl::kModeBox, 4);
  for (int pin = 1; pin <= 18; ++pin) controls.SetState(ctl::PinBox(pin), (pin * 7) % 19);
  controls.SetState(ctl::kLanguageBox, 0);

  const std::vector<int> boxes = {ctl::kModeBox, ctl::kLanguageBox, ctl::kPresetBox};
  auto selections = [&] {
    std::vector<int> states;
    for (int box : boxes) states.push_back(controls.State(box));
    for (int pin = 1; pin <= 18; ++pin) states.push_back(controls.State(ctl::PinBox(pin)));
    return states;
  };
  const std::vector<int> before = selections();

  core.RouteControlEvent(face, ControlEvent{ctl::kLanguageBox, true});

  EXPECT_EQ(selections(), before);
  EXPECT_EQ(core.Files().LanguageName.Get(), "English");
  EXPECT_EQ(controls.ItemText(ctl::kModeBox, 4), "Level 1");
  EXPECT_EQ(face.tray_exit, "Exit");
  EXPECT_NE(ReadText("setting.dat")
                .find("X_form = 5\r\nY_form = 6\r\nPreset = Rock\r\nLanguage = English\r\n"),
            std::string::npos);
  // The same box without a new selection (the window's highlight) changes nothing.
  fs::remove("setting.dat");
  core.RouteControlEvent(face, ControlEvent{ctl::kLanguageBox, false});
  EXPECT_FALSE(fs::exists("setting.dat"));
}

// PresetBox from a face and the hotkey's change go through one switch: the
// preset left is saved, the chosen one loaded, the channels off.
TEST_F(ProgramCoreTest, PresetChoiceSavesTheOldPresetAndLoadsTheNew) {
  WriteFile("Calm.patt", "Level = 11\r\nARU = 7\r\nEFFECT CMU = 2\r\n");
  WriteFile("Loud.patt", "Level = 44\r\nARU = 9\r\nEFFECT CMU = 3\r\n");
  CoreActions steps(options);
  ProgramCore core(steps);
  Controls& controls = core.Ui();
  ListPresets(folder.Folder(), "Calm", controls);
  core.Files().PresetName.Set("Calm");
  steps.LoadPreset(core.Context(), "Calm");
  core.LightEngine().State().MasterLevel = 12;
  core.LightEngine().State().ChannelStates[3] = 1;

  controls.SetState(ctl::kPresetBox, 1);
  core.RouteControlEvent(face, ControlEvent{ctl::kPresetBox, true});

  EXPECT_EQ(core.Files().PresetName.Get(), "Loud");
  EXPECT_EQ(controls.State(ctl::kLevelBar), 44);
  EXPECT_EQ(core.LightEngine().State().LightMode, 3);
  EXPECT_EQ(core.LightEngine().State().ChannelStates[3], 0);
  EXPECT_NE(ReadText("Calm.patt").find("Level = 12\r\n"), std::string::npos);
  // Choosing the preset in use again saves nothing.
  fs::remove("Loud.patt");
  core.Presets().RunPresetChange();
  EXPECT_FALSE(fs::exists("Loud.patt"));
}

// The command line's values hold for the run; what the user changes during it
// is the user's and is saved, what the user left goes back to the files' values.
TEST_F(ProgramCoreTest, CommandLineValuesHoldForTheRunAndTheUsersChangesAreKept) {
  WriteFile("setting.dat", "Preset = Rock\r\nLanguage = \r\nInvert = 0\r\n");
  WriteFile("Rock.patt", "Level = 50\r\nARU = 20\r\nEFFECT CMU = 2\r\nEFFECT SDU = 1\r\n");
  CoreActions steps(options);
  ProgramCore core(steps);
  StartValues values;
  values.light_mode = 1;
  values.level = 3;
  values.agc = 9;
  values.effect = 4;
  values.invert = true;
  ASSERT_TRUE(core.StartUp(face, values));
  Controls& controls = core.Ui();
  SharedState& state = core.LightEngine().State();
  EXPECT_EQ(state.LightMode, 1);
  EXPECT_EQ(controls.State(ctl::kAgcBar), 9);
  // The user moves the level bar (the worker copies it) and chooses another mode.
  controls.SetState(ctl::kLevelBar, 44);
  state.MasterLevel = 44;
  controls.SetState(ctl::kModeBox, 3);
  core.RouteControlEvent(face, ControlEvent{ctl::kModeBox, true});
  core.SaveOnClose(face.Position(), false);
  core.SendAllOffOnce();
  core.Release();

  const std::string preset = ReadText("Rock.patt");
  EXPECT_NE(preset.find("Level = 44\r\n"), std::string::npos) << preset;
  EXPECT_NE(preset.find("EFFECT CMU = 3\r\n"), std::string::npos) << preset;
  EXPECT_NE(preset.find("ARU = 20\r\n"), std::string::npos) << preset;
  EXPECT_NE(preset.find("EFFECT SDU = 1\r\n"), std::string::npos) << preset;
  EXPECT_NE(ReadText("setting.dat").find("Invert = 0\r\n"), std::string::npos);
}

// The controls only a window has reach the face; the others never do.
TEST_F(ProgramCoreTest, WindowOnlyControlsGoToTheFace) {
  CoreActions steps(options);
  ProgramCore core(steps);
  for (int number : {ctl::kExpandButton, ctl::kAutostartAddButton, ctl::kAutostartRemoveButton,
                     ctl::kLoadEffectButton, ctl::kCentreButton, ctl::kBrightBar})
    core.RouteControlEvent(face, ControlEvent{number});
  core.RouteControlEvent(face, ControlEvent{ctl::kBandIndicator1 + 2, false, true});
  EXPECT_EQ(
      face.window_events,
      (std::vector<int>{ctl::kExpandButton, ctl::kAutostartAddButton, ctl::kAutostartRemoveButton,
                        ctl::kLoadEffectButton, ctl::kBandIndicator1 + 2}));
  // CentreButton is the core's: every threshold to the middle.
  EXPECT_EQ(core.Ui().State(ctl::ThresholdBar(7)), 20);
}

// The strip's boxes, from either face: the strips follow at once and the
// changed box's key alone is saved. A --ddp address stands in the box for the
// run and is written only when the user types an address.
TEST_F(ProgramCoreTest, TheStripBoxesRetargetTheStripsAndSaveTheirKey) {
  WriteFile("setting.dat", "Language = \r\nDDP2 = 127.0.0.1:4100\r\n");
  CoreActions steps(options);
  steps.UseDdpForRun("127.0.0.1:4300");
  ProgramCore core(steps);
  ASSERT_TRUE(core.StartUp(face));
  Controls& controls = core.Ui();
  const DeviceStartup& devices = steps.Devices();
  EXPECT_EQ(controls.Text(ctl::kDdpAddressBox), "127.0.0.1:4300");
  EXPECT_EQ(devices.DdpTargets(),
            (std::vector<DdpTarget>{{"127.0.0.1", 4300, 180}, {"127.0.0.1", 4100, 180}}));

  controls.SetState(ctl::kDdpPixelsBox, 60);
  core.RouteControlEvent(face, ControlEvent{ctl::kDdpPixelsBox});
  EXPECT_EQ(devices.DdpTargets(),
            (std::vector<DdpTarget>{{"127.0.0.1", 4300, 60}, {"127.0.0.1", 4100, 180}}));
  EXPECT_EQ(ReadText("setting.dat"), "Language = \r\nDDP2 = 127.0.0.1:4100\r\nDDP_PIXELS = 60\r\n");

  controls.SetText(ctl::kDdpAddressBox, "127.0.0.1:4200");
  core.RouteControlEvent(face, ControlEvent{ctl::kDdpAddressBox});
  EXPECT_EQ(devices.DdpTargets(),
            (std::vector<DdpTarget>{{"127.0.0.1", 4200, 60}, {"127.0.0.1", 4100, 180}}));
  const std::string saved = ReadText("setting.dat");
  EXPECT_NE(saved.find("DDP = 127.0.0.1:4200\r\n"), std::string::npos) << saved;

  // Refused: the box shows the strip in force again and says why; nothing moves.
  const std::string own_tip = controls.Tooltip(ctl::kDdpAddressBox);
  for (const char* bad : {"127.0.0.1:99999", "two hosts", "127.0.0.1:"}) {
    controls.SetText(ctl::kDdpAddressBox, bad);
    core.RouteControlEvent(face, ControlEvent{ctl::kDdpAddressBox});
    EXPECT_EQ(controls.Text(ctl::kDdpAddressBox), "127.0.0.1:4200") << bad;
    EXPECT_NE(controls.Tooltip(ctl::kDdpAddressBox).find(own_tip + "\n"), std::string::npos);
    EXPECT_EQ(devices.DdpTargets().front(), (DdpTarget{"127.0.0.1", 4200, 60})) << bad;
    EXPECT_EQ(ReadText("setting.dat"), saved) << bad;
  }
  // An empty box: the first strip leaves, the file's second stays.
  controls.SetText(ctl::kDdpAddressBox, "");
  core.RouteControlEvent(face, ControlEvent{ctl::kDdpAddressBox});
  EXPECT_EQ(controls.Tooltip(ctl::kDdpAddressBox), own_tip);
  EXPECT_EQ(devices.DdpTargets(), (std::vector<DdpTarget>{{"127.0.0.1", 4100, 180}}));
  core.SaveOnClose(face.Position(), false);
  core.SendAllOffOnce();
  core.Release();
  EXPECT_NE(ReadText("setting.dat").find("DDP = \r\n"), std::string::npos);
}

// The relay boxes: usable texts are saved under their own key, others refused
// with the file untouched; a run that changes none of them writes none of them.
TEST_F(ProgramCoreTest, TheRelayBoxesTakeOnlyUsableTextsAndSaveTheirKey) {
  const std::string file = "Language = \r\nGPIO_CHIP = no-such-chip\r\nGPIO_LINES = 4,5\r\n";
  WriteFile("setting.dat", file);
  CoreActions steps(options);
  ProgramCore core(steps);
  ASSERT_TRUE(core.StartUp(face));
  Controls& controls = core.Ui();
  ASSERT_EQ(controls.Text(ctl::kGpioLinesBox), "4,5");
  struct Case {
    int number;
    std::string text;        // a toggle: "0" or "1"
    std::string saved_line;  // empty: refused
  };
  const Case cases[] = {
      {ctl::kGpioLinesBox, "4,4", ""},
      {ctl::kGpioLinesBox, "4,x", ""},
      {ctl::kGpioLinesBox, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", ""},
      {ctl::kGpioChipBox, "chip\x01", ""},
      {ctl::kGpioLinesBox, "6 7", "GPIO_LINES = 6 7\r\n"},
      {ctl::kGpioChipBox, " gpiochip7 ", "GPIO_CHIP = gpiochip7\r\n"},
      {ctl::kGpioActiveLowButton, "1", "GPIO_ACTIVE_LOW = 1\r\n"},
  };
  for (const Case& c : cases) {
    const std::string before_file = ReadText("setting.dat");
    const std::string before_box = controls.Text(c.number);
    if (c.number == ctl::kGpioActiveLowButton) {
      controls.SetState(c.number, c.text == "1");
    } else {
      controls.SetText(c.number, c.text);
    }
    core.RouteControlEvent(face, ControlEvent{c.number});
    const std::string after = ReadText("setting.dat");
    if (c.saved_line.empty()) {
      EXPECT_EQ(after, before_file) << c.text;
      EXPECT_EQ(controls.Text(c.number), before_box) << c.text;
      EXPECT_NE(controls.Tooltip(c.number).find('\n'), std::string::npos) << c.text;
    } else {
      EXPECT_NE(after.find(c.saved_line), std::string::npos) << after;
    }
  }
  core.SaveOnClose(face.Position(), false);
  core.SendAllOffOnce();
  core.Release();
  EXPECT_EQ(ReadText("setting.dat").find("DDP"), std::string::npos);
}

}  // namespace
}  // namespace lumiglow
