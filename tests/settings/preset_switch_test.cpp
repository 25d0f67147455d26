// The preset hotkey on real preset files: the whole preset change happens
// inside the worker's hotkey step, before the mode and effect steps.
#include "settings/preset_switch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "settings/presets.h"
#include "settings_rig.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::ReadFile;
using testing::SettingsRig;
using testing::TempFolder;
using testing::WriteFile;

class HeldKeys : public KeyState {
 public:
  explicit HeldKeys(std::set<HotKey> held) : held_(std::move(held)) {}
  PressedKeys ReadKeys() override {
    PressedKeys pressed;
    for (HotKey key : held_) pressed.Set(key);
    return pressed;
  }

 private:
  std::set<HotKey> held_;
};

// Presets listed from a temporary folder, the hotkey's change through a PresetSwitch.
struct HotkeyRig {
  using Files = std::initializer_list<std::pair<const char*, const char*>>;
  HotkeyRig(Files files, const std::string& current) {
    for (const auto& [name, bytes] : files) WriteFile(name, bytes);
    rig.files.PresetName.Set(current);
    ListPresets(folder.Folder(), current, rig.controls);
    LoadPreset(rig.context);
    rig.TakeWorkerCopies();
    EngineHooks hooks;
    hooks.presets = &presets;
    hooks.thresholds = &rig.thresholds;
    rig.engine.SetHooks(hooks);
  }
  void Hold(std::set<HotKey> keys) {
    keys.insert({HotKey::kShift, HotKey::kAlt});
    held = std::make_unique<HeldKeys>(std::move(keys));
    rig.engine.SetKeyState(held.get());
  }

  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  PresetSwitch presets{[this] { ChangePreset(rig.context); }};
  std::unique_ptr<HeldKeys> held;
};

TEST(PresetHotkeyTest, FromTheLastPresetGoesToTheFirstWithinTheCycle) {
  HotkeyRig h({{"one.patt", ""}, {"three.patt", ""}, {"two.patt", ""}}, "two");
  ASSERT_EQ(h.rig.controls.State(ctl::kPresetBox), 2);
  h.Hold({HotKey::kF6});
  h.rig.engine.WorkerCycle();
  EXPECT_EQ(h.rig.controls.State(ctl::kPresetBox), 0);
  EXPECT_EQ(h.rig.files.PresetName.Get(), "one");
  EXPECT_TRUE(ReadFile("two.patt")->starts_with("Bright = "));  // the preset left was saved
}

// Held together for one cycle from P1 (mode 1) to P2 (mode 3): P1 is saved with
// its own mode, P2 is loaded, and the mode step then steps P2's mode.
TEST(PresetHotkeyTest, PresetStepCompletesBeforeTheModeAndEffectSteps) {
  HotkeyRig h({{"P1.patt", "EFFECT CMU=1\r\nEFFECT SDU=2\r\n"},
               {"P2.patt", "EFFECT CMU=3\r\nEFFECT SDU=5\r\nLevel=9\r\n"}},
              "P1");
  ASSERT_EQ(h.rig.state().LightMode, 1);
  h.Hold({HotKey::kF6, HotKey::kF7, HotKey::kF8});
  h.rig.engine.WorkerCycle();

  EXPECT_EQ(h.rig.files.PresetName.Get(), "P2");
  const std::string saved = *ReadFile("P1.patt");
  EXPECT_NE(saved.find("EFFECT CMU = 1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("EFFECT SDU = 2\r\n"), std::string::npos) << saved;
  EXPECT_EQ(h.rig.controls.State(ctl::kLevelBar), 9);
  EXPECT_EQ(h.rig.state().LightMode, 4);  // P2's 3, then the mode step
  EXPECT_EQ(h.rig.controls.State(ctl::kModeBox), 4);
  EXPECT_EQ(h.rig.state().EffectIndex, 6);  // P2's 5, then the effect step
  EXPECT_EQ(*ReadFile("P2.patt"), "EFFECT CMU=3\r\nEFFECT SDU=5\r\nLevel=9\r\n");  // not yet left
}

TEST(PresetSwitchConcurrency, HotkeyOnTheWorkerWhileTheInterfaceThreadChanges) {
  HotkeyRig h({{"a.patt", "Level=7\r\n"}, {"b.patt", "Level=7\r\n"}, {"c.patt", "Level=7\r\n"}},
              "a");
  h.Hold({HotKey::kF6});

  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int cycle = 0; cycle < 40; ++cycle) h.rig.engine.WorkerCycle();
    done = true;
  });
  for (int pick = 0; !done; ++pick) {
    h.rig.controls.SetState(ctl::kPresetBox, pick % 3);
    h.presets.RunPresetChange();
  }
  worker.join();
  EXPECT_EQ(h.rig.files.PresetName.Get(), h.rig.controls.Text(ctl::kPresetBox));
  EXPECT_EQ(h.rig.controls.State(ctl::kLevelBar), 7);
  for (const char* name : {"a.patt", "b.patt", "c.patt"})
    EXPECT_NE(ReadFile(name)->find("Level = 7\r\n"), std::string::npos) << name;
}

}  // namespace
}  // namespace lumiglow
