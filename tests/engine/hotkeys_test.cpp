/*
 * Drives Engine::WorkerCycle with keys held on EngineRig's fake keyboard. The tests check how
 * Shift+Alt with F6, F7 and F8 step the preset, the light mode and the effect, each mirrored into
 * its control box. LoadingPresets stands in for the preset-change hook and sets mode 3 and effect
 * 5 the way a loaded preset does, so the tests can see what order things happen in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace lumiglow {
namespace {

using testing::EngineRig;

// Loads a preset with light mode 3 and effect 5 the way the preset change does.
class LoadingPresets : public PresetChanger {
 public:
  explicit LoadingPresets(Engine& engine) : engine_(engine) {}
  // Sets the mode box as well as the state, so the observer sees the preset's mode before any mode
  // step.
  void RunPresetChange() override {
    ++runs;
    engine_.State().LightMode = 3;
    engine_.State().EffectIndex = 5;
    engine_.Ui().SetState(ctl::kModeBox, 3);
  }
  int runs = 0;

 private:
  Engine& engine_;
};

TEST(HotkeysTest, NothingWithoutShiftAndAlt) {
  EngineRig rig;
  rig.keys.held = {HotKey::kAlt, HotKey::kF7};
  rig.engine.WorkerCycle();
  // Without Shift nothing acts, and the mode stays at its starting 0.
  EXPECT_EQ(rig.engine.State().LightMode, 0);
}

TEST(HotkeysTest, HeldModeKeyStepsEveryCycleAndWraps) {
  EngineRig rig;
  rig.keys.held = {HotKey::kShift, HotKey::kAlt, HotKey::kF7};
  // A key held across cycles steps once per cycle without being released. After 5 the mode wraps
  // to 0.
  for (int expected : {1, 2, 3, 4, 5, 0, 1}) {
    rig.engine.WorkerCycle();
    EXPECT_EQ(rig.engine.State().LightMode, expected);
    EXPECT_EQ(rig.controls.State(ctl::kModeBox), expected);
  }
}

TEST(HotkeysTest, EffectKeyWrapsAtElevenWhateverTheBoxHolds) {
  EngineRig rig;
  rig.controls.AddItem(ctl::kEffectBox, "a");
  rig.controls.AddItem(ctl::kEffectBox, "b");
  rig.keys.held = {HotKey::kShift, HotKey::kAlt, HotKey::kF8};
  rig.engine.State().EffectIndex = 10;
  // The effect count ignores the box's two items: 10 steps to 11, and the box shows -1.
  rig.engine.WorkerCycle();
  EXPECT_EQ(rig.engine.State().EffectIndex, 11);
  EXPECT_EQ(rig.controls.State(ctl::kEffectBox), -1);  // beyond the items: no visible selection
  // After 11 the effect wraps to 0, which the box can show again.
  rig.engine.WorkerCycle();
  EXPECT_EQ(rig.engine.State().EffectIndex, 0);
  EXPECT_EQ(rig.controls.State(ctl::kEffectBox), 0);
}

TEST(HotkeysTest, PresetKeyStepsTheBoxAndRunsTheChange) {
  EngineRig rig;
  LoadingPresets presets(rig.engine);
  EngineHooks hooks = rig.engine.Hooks();
  hooks.presets = &presets;
  rig.engine.SetHooks(hooks);
  rig.controls.AddItem(ctl::kPresetBox, "only");
  rig.controls.SetState(ctl::kPresetBox, 0);
  rig.keys.held = {HotKey::kShift, HotKey::kAlt, HotKey::kF6};
  // With one item the preset box steps from 0 back to 0, and the change still runs.
  rig.engine.WorkerCycle();
  EXPECT_EQ(rig.controls.State(ctl::kPresetBox), 0);  // a single preset selects itself again
  EXPECT_EQ(presets.runs, 1);
}

TEST(HotkeysTest, AllThreeKeysActInPresetModeEffectOrder) {
  EngineRig rig;
  LoadingPresets presets(rig.engine);
  EngineHooks hooks = rig.engine.Hooks();
  hooks.presets = &presets;
  rig.engine.SetHooks(hooks);
  rig.controls.AddItem(ctl::kPresetBox, "a");
  rig.controls.AddItem(ctl::kPresetBox, "b");
  std::vector<int> order;
  // Records only selection changes of the three boxes, in the order they happen.
  rig.controls.SetObserver([&](int number, ControlChange change) {
    if (change == ControlChange::kState &&
        (number == ctl::kPresetBox || number == ctl::kModeBox || number == ctl::kEffectBox))
      order.push_back(number);
  });
  rig.keys.held = {HotKey::kShift, HotKey::kAlt, HotKey::kF6, HotKey::kF7, HotKey::kF8};
  // Preset box 0 to 1, the preset sets the mode box to 3, F7 steps it to 4, and F8 steps the
  // effect from 5 to 6.
  rig.engine.WorkerCycle();
  // The preset's change is complete (its mode shown) before the mode step.
  EXPECT_EQ(order,
            (std::vector<int>{ctl::kPresetBox, ctl::kModeBox, ctl::kModeBox, ctl::kEffectBox}));
  EXPECT_EQ(rig.engine.State().LightMode, 4);
  EXPECT_EQ(rig.engine.State().EffectIndex, 6);
}

TEST(HotkeysTest, ModeKeyFromManualToAutoZeroesBarsAndWritesNothing) {
  EngineRig rig;
  rig.SetMode(kModeManual);
  rig.engine.State().ThresholdsLoaded = 1;
  rig.controls.SetState(ctl::ThresholdBar(1), 25);
  rig.keys.held = {HotKey::kShift, HotKey::kAlt, HotKey::kF7};
  // One step from manual lands on auto.
  rig.engine.WorkerCycle();
  EXPECT_EQ(rig.engine.State().LightMode, kModeAuto);
  // The threshold bars are cleared.
  EXPECT_EQ(rig.controls.State(ctl::ThresholdBar(1)), 0);
  // writes counts only real saves, whether or not SaveThresholds was called.
  EXPECT_EQ(rig.thresholds.writes, 0);
  EXPECT_EQ(rig.engine.State().ThresholdsLoaded, 0);
}

}  // namespace
}  // namespace lumiglow
