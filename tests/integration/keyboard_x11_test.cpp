// The keyboard lamps and the hotkeys against a real X server (the test script's
// Xvfb): lock states as every program sees them, keys pressed through XTest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/core/keyboard_startup.h"
#include "engine/engine.h"
#include "missing_tool.h"
#include "outputs/keyboard_led_mirror.h"
#include "outputs/keyboard_leds.h"
#include "platform/led_class_lamps.h"
#include "platform/x11_key_state.h"
#include "platform/x11_keyboard_locks.h"
#include "settings/preset_switch.h"
#include "settings/presets.h"
#include "settings/settings_rig.h"
#include "temp_folder.h"
#include "x11_test_display.h"

extern char** environ;

namespace lumiglow {
namespace {

using enum LockKey;

class KeyboardX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.IsOpen())
      LUMIGLOW_SKIP_WITHOUT_TOOL() << "no X display reachable (DISPLAY is unset or dead)";
  }

  X11TestDisplay x_;
  Controls controls_;
  Engine engine_{controls_};
};

TEST_F(KeyboardX11Test, EachLockReadsAndTogglesAsOtherProgramsSeeIt) {
  X11KeyboardLocks locks;
  ASSERT_TRUE(locks.Connected());
  for (LockKey key : {kCapsLock, kNumLock, kScrollLock}) {
    SCOPED_TRACE(static_cast<int>(key));
    x_.SetLock(key, false);
    EXPECT_FALSE(locks.IsLockOn(key));
    locks.ToggleLock(key);
    EXPECT_TRUE(x_.LampOn(key));
    EXPECT_TRUE(locks.IsLockOn(key));
    locks.ToggleLock(key);
    EXPECT_FALSE(x_.LampOn(key));
    EXPECT_FALSE(locks.IsLockOn(key));
  }
}

// Num Lock held at 4.4 stays lit, Caps Lock at 4.6 blinks, Scroll Lock at 9.4
// dropping to 3.4 goes dark for six cycles and lights again in the seventh.
TEST_F(KeyboardX11Test, LocksFollowSteadyLevels) {
  x_.SetLocks(false, false, false);
  KeyboardStartup keyboard(engine_, 1);
  ASSERT_TRUE(keyboard.Connected());
  const float high[] = {9.4f, 9.4f, 9.4f, 3.4f, 3.4f, 3.4f, 3.4f, 3.4f, 3.4f, 3.4f, 3.4f};
  const int scroll[] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1};
  for (int cycle = 0; cycle < 11; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
    engine_.State().GroupLevels[0] = 4.4f;
    engine_.State().GroupLevels[1] = 4.6f;
    engine_.State().GroupLevels[2] = high[cycle];
    engine_.Hooks().keyboard_stage->Run(engine_, false);
    EXPECT_TRUE(x_.LampOn(kNumLock));
    EXPECT_EQ(x_.LampOn(kCapsLock), cycle % 2 == 0);
    EXPECT_EQ(x_.LampOn(kScrollLock), scroll[cycle] == 1);
  }
}

TEST_F(KeyboardX11Test, TheUsersStatesComeBackOnExitAndStay) {
  x_.SetLocks(true, false, true);
  KeyboardStartup keyboard(engine_, 1);
  ASSERT_TRUE(keyboard.Connected());
  engine_.State().GroupLevels[0] = 5.0f;  // Num on, Caps and Scroll off
  engine_.Hooks().keyboard_stage->Run(engine_, false);
  ASSERT_TRUE(x_.LampOn(kNumLock));
  ASSERT_FALSE(x_.LampOn(kCapsLock));

  keyboard.RestoreOnExit();
  EXPECT_TRUE(x_.LampOn(kCapsLock));
  EXPECT_FALSE(x_.LampOn(kNumLock));
  EXPECT_TRUE(x_.LampOn(kScrollLock));

  // A worker cycle after the exit's restore leaves the locks alone.
  x_.WatchLamps();
  for (int cycle = 0; cycle < 3; ++cycle) {
    engine_.State().GroupLevels[0] = 20.0f + cycle;
    engine_.Hooks().keyboard_stage->Run(engine_, false);
  }
  EXPECT_EQ(x_.LampChanges(), 0);
}

TEST_F(KeyboardX11Test, WithTheOutputOffNoLockIsTouchedUpToTheExit) {
  x_.SetLocks(false, true, false);
  KeyboardStartup keyboard(engine_, 0);
  ASSERT_TRUE(keyboard.Connected());
  EXPECT_EQ(keyboard.Leds()->Saved().num_lock, 1);  // recorded at start-up all the same
  x_.WatchLamps();
  for (int cycle = 0; cycle < 3; ++cycle) {
    engine_.State().GroupLevels[1] = 9.0f + cycle;
    engine_.Hooks().keyboard_stage->Run(engine_, false);
  }
  EXPECT_EQ(x_.LampChanges(), 0);

  x_.SetLock(kCapsLock, true);  // the user's own Caps Lock stays after the exit
  x_.LampChanges();
  keyboard.RestoreOnExit();
  EXPECT_EQ(x_.LampChanges(), 0);
  EXPECT_TRUE(x_.LampOn(kCapsLock));
}

// A whole headless run with the lamps on: they flash while it runs and the
// user's states are back when it has ended, by its cycle limit or by a signal.
struct RunCase {
  const char* name;
  std::vector<std::string> args;
  int signal_after_ms;        // 0: the run ends by itself
  const char* settings = "";  // setting.dat's lines, when the run has one
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

class HeadlessKeyboardTest : public KeyboardX11Test,
                             public ::testing::WithParamInterface<RunCase> {};

TEST_P(HeadlessKeyboardTest, LampsFlashAndTheUsersStatesComeBack) {
  const RunCase& c = GetParam();
  x_.SetLocks(true, false, true);
  x_.WatchLamps();

  const testing::TempFolder folder;
  const std::string data = folder.Path().string();
  if (*c.settings) std::ofstream(data + "/setting.dat", std::ios::binary) << c.settings;
  std::vector<std::string> args = {LUMIGLOW_BINARY, "--headless", "--input", "demo",
                                   "--keyboard",    "--data-dir", data};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (c.signal_after_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(c.signal_after_ms));
    kill(pid, SIGTERM);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_GT(x_.LampChanges(), 0);
  EXPECT_TRUE(x_.LampOn(kCapsLock));
  EXPECT_FALSE(x_.LampOn(kNumLock));
  EXPECT_TRUE(x_.LampOn(kScrollLock));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HeadlessKeyboardTest,
    ::testing::Values(RunCase{"OfflineToItsCycleLimit", {"--offline", "--cycles", "80"}, 0},
                      RunCase{"LiveUntilSigterm", {}, 1500},
                      // The lamps leave with the delayed frames; the exit still puts the
                      // user's states back last.
                      RunCase{"LiveWithAnOutputDelay", {}, 1500, "OUT_DELAY_MS = 300\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shift+Alt+F7 held through XTest: every worker cycle steps the light mode.
TEST_F(KeyboardX11Test, ShiftAltF7StepsTheLightModeEveryCycle) {
  X11KeyState keys;
  ASSERT_TRUE(keys.Connected());
  engine_.SetKeyState(&keys);
  x_.Press("Shift_L");
  x_.Press("Alt_L");
  x_.Press("F7");
  for (int expected : {1, 2, 3, 4, 5, 0, 1}) {
    engine_.WorkerCycle();
    EXPECT_EQ(engine_.State().LightMode, expected);
    EXPECT_EQ(controls_.State(ctl::kModeBox), expected);
  }
  x_.ReleaseAll();
  engine_.WorkerCycle();
  EXPECT_EQ(engine_.State().LightMode, 1);
}

// xdotool's taps: each press and release comes and goes between two cycles.
void Tap(const char* keys) {
  const char* argv[] = {"xdotool", "key", keys, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed";
}

TEST_F(KeyboardX11Test, ATapShorterThanACycleStepsTheModeOnce) {
  X11KeyState keys;
  ASSERT_TRUE(keys.SeesTaps());
  engine_.SetKeyState(&keys);
  for (int expected : {1, 2, 3}) {
    Tap("shift+alt+F7");
    engine_.WorkerCycle();
    EXPECT_EQ(engine_.State().LightMode, expected);
    engine_.WorkerCycle();
    EXPECT_EQ(engine_.State().LightMode, expected);  // one tap, one step
  }
  Tap("alt+F7");    // without Shift
  Tap("shift+F8");  // without Alt
  engine_.WorkerCycle();
  EXPECT_EQ(engine_.State().LightMode, 3);
  EXPECT_EQ(engine_.State().EffectIndex, 0);
}

// F6 and F7 held for one cycle, from P1 (mode 1) to P2 (mode 3): P2 is loaded,
// P1 saved with its own mode, and the mode step steps P2's mode.
TEST_F(KeyboardX11Test, PresetAndModeKeysTogetherChangeThePresetFirst) {
  testing::TempFolder folder{testing::TempFolder::kEnter};
  testing::WriteFile("P1.patt", "EFFECT CMU=1\r\n");
  testing::WriteFile("P2.patt", "EFFECT CMU=3\r\n");
  testing::SettingsRig rig;
  rig.files.PresetName.Set("P1");
  ListPresets(folder.Folder(), "P1", rig.controls);
  LoadPreset(rig.context);
  PresetSwitch presets([&] { ChangePreset(rig.context); });
  EngineHooks hooks;
  hooks.presets = &presets;
  hooks.thresholds = &rig.thresholds;
  rig.engine.SetHooks(hooks);
  X11KeyState keys;
  rig.engine.SetKeyState(&keys);

  for (const char* key : {"Shift_L", "Alt_L", "F6", "F7"}) x_.Press(key);
  rig.engine.WorkerCycle();
  x_.ReleaseAll();
  EXPECT_EQ(rig.files.PresetName.Get(), "P2");
  EXPECT_NE(testing::ReadFile("P1.patt")->find("EFFECT CMU = 1\r\n"), std::string::npos);
  EXPECT_EQ(rig.state().LightMode, 4);
  EXPECT_EQ(rig.controls.State(ctl::kModeBox), 4);
}

// The same music through the X server's lock keys and through the LED class
// (a mirror of /sys/class/leds): the lamps agree cycle by cycle, and each way
// gives back what it found.
TEST_F(KeyboardX11Test, LedClassLampsFollowTheLockSequenceOfTheX11Path) {
  x_.SetLocks(false, true, false);
  testing::LedMirror mirror;
  mirror.Add("input3::numlock", "1\n", "none [kbd-numlock]\n");
  mirror.Add("input3::capslock", "0\n", "none [kbd-capslock]\n");
  mirror.Add("input3::scrolllock", "0\n", "[none] kbd-scrolllock\n");
  Controls lamp_controls;
  Engine lamp_engine(lamp_controls);
  KeyboardStartup by_locks(engine_, 1);
  ASSERT_FALSE(by_locks.LampsThroughLedClass());
  LedClassLamps lamps(mirror.Folder());
  KeyboardLeds by_lamps(lamps);
  lamp_controls.SetState(ctl::kKeyboardButton, 1);
  by_lamps.RecordLockStates();

  std::mt19937 music(11);
  std::uniform_real_distribution<float> level(0.0f, 10.0f);
  for (int cycle = 0; cycle < 60; ++cycle) {
    for (int g = 0; g < 3; ++g) {
      const float l = level(music);
      engine_.State().GroupLevels[g] = l;
      lamp_engine.State().GroupLevels[g] = l;
    }
    engine_.Hooks().keyboard_stage->Run(engine_, false);
    by_lamps.Run(lamp_engine, false);
    ASSERT_EQ(mirror.Lit("input3::numlock"), x_.LampOn(kNumLock)) << cycle;
    ASSERT_EQ(mirror.Lit("input3::capslock"), x_.LampOn(kCapsLock)) << cycle;
    ASSERT_EQ(mirror.Lit("input3::scrolllock"), x_.LampOn(kScrollLock)) << cycle;
  }
  by_locks.RestoreOnExit();
  by_lamps.RestoreLockStatesOnExit(1);
  EXPECT_TRUE(x_.LampOn(kNumLock));
  EXPECT_TRUE(mirror.Lit("input3::numlock"));
  EXPECT_EQ(mirror.Trigger("input3::numlock"), "kbd-numlock");
  EXPECT_FALSE(x_.LampOn(kCapsLock));
  EXPECT_FALSE(mirror.Lit("input3::capslock"));
  EXPECT_EQ(mirror.Trigger("input3::capslock"), "kbd-capslock");
}

// Which keys are down, and the mode and effect after one cycle from 0 and 0.
struct HotkeyCase {
  const char* name;
  std::vector<std::string> keys;
  int mode;
  int effect;
};

void PrintTo(const HotkeyCase& c, std::ostream* os) {
  *os << c.name;
}

class HotkeyX11Test : public KeyboardX11Test, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(HotkeyX11Test, NeedsShiftAndAltTogether) {
  const HotkeyCase& c = GetParam();
  X11KeyState keys;
  ASSERT_TRUE(keys.Connected());
  engine_.SetKeyState(&keys);
  for (const std::string& key : c.keys) x_.Press(key);
  engine_.WorkerCycle();
  EXPECT_EQ(engine_.State().LightMode, c.mode);
  EXPECT_EQ(engine_.State().EffectIndex, c.effect);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotkeyX11Test,
    ::testing::Values(HotkeyCase{"RightShiftRightAltF7", {"Shift_R", "Alt_R", "F7"}, 1, 0},
                      HotkeyCase{"ShiftAltF8", {"Shift_L", "Alt_L", "F8"}, 0, 1},
                      HotkeyCase{"ShiftAltF7F8", {"Shift_L", "Alt_L", "F7", "F8"}, 1, 1},
                      HotkeyCase{"ShiftF7", {"Shift_L", "F7"}, 0, 0},
                      HotkeyCase{"AltF7", {"Alt_L", "F7"}, 0, 0},
                      HotkeyCase{"ShiftAlt", {"Shift_L", "Alt_L"}, 0, 0},
                      HotkeyCase{"F7Alone", {"F7"}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow
