// The hotkeys through the desktop portal's GlobalShortcuts, against a stand-in
// portal on a private session bus (dbus-daemon --session) that emits Activated
// and Deactivated as a desktop does when the shortcut is pressed and released.
// The signals arrive on the key state's own thread, the readings on the
// worker's: the suite runs under ThreadSanitizer too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "app/core/keyboard_startup.h"
#include "engine/engine.h"
#include "fake_global_shortcuts.h"
#include "missing_tool.h"
#include "outputs/keyboard_led_mirror.h"
#include "platform/portal_key_state.h"
#include "scoped_env.h"

namespace lumiglow {
namespace {

using testing::FakeGlobalShortcuts;
using namespace std::chrono_literals;

// Runs worker cycles (10 ms apart) until `done` or five seconds have passed.
bool CycleUntil(Engine& engine, const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    // The cycle runs before `done` is checked, so the check sees that cycle's effect, and success
    // returns without a last sleep.
    engine.WorkerCycle();
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Polls without running cycles, for state that other threads change. The final call gives the
// verdict even when the 500 tries of 10 ms have run out.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

class PortalShortcutsConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty address means dbus-daemon could not be started.
    if (portal_.Address().empty())
      LUMIGLOW_SKIP_WITHOUT_TOOL() << "dbus-daemon cannot be started here";
    ASSERT_TRUE(portal_.Serving());
    keys_.emplace(portal_.Address(), PortalKeyState::Descriptions{}, [this] { ++declined_; });
    ASSERT_TRUE(keys_->Available());
    // Binding completes asynchronously. Tests that press keys need it done first.
    ASSERT_TRUE(WaitFor([this] { return keys_->Bound(); }));
    // engine_ is declared after keys_, so it is destroyed first and never holds a pointer to an
    // already destroyed key state.
    engine_.SetKeyState(&*keys_);
  }

  FakeGlobalShortcuts portal_;
  std::atomic<int> declined_{0};
  std::optional<PortalKeyState> keys_;
  Controls controls_;
  Engine engine_{controls_};
};

TEST_F(PortalShortcutsConcurrency, BindsShiftAltF6F7F8AsThePreferredTriggers) {
  const std::map<std::string, std::string> expected = {{"next-preset", "SHIFT+ALT+F6"},
                                                       {"next-mode", "SHIFT+ALT+F7"},
                                                       {"next-effect", "SHIFT+ALT+F8"}};
  EXPECT_EQ(portal_.Bound(), expected);
  EXPECT_EQ(declined_, 0);
}

TEST_F(PortalShortcutsConcurrency, ATapBetweenTwoCyclesStepsTheModeOnce) {
  // Press and release both arrive before any cycle runs. The mode must still step, and exactly
  // once: it reaches 1 and stays there over five more cycles, and the effect index stays 0.
  portal_.Activate("next-mode");
  portal_.Deactivate("next-mode");
  ASSERT_TRUE(CycleUntil(engine_, [&] { return engine_.State().LightMode != 0; }));
  EXPECT_EQ(engine_.State().LightMode, 1);
  for (int cycle = 0; cycle < 5; ++cycle) engine_.WorkerCycle();
  EXPECT_EQ(engine_.State().LightMode, 1);
  EXPECT_EQ(engine_.State().EffectIndex, 0);
}

TEST_F(PortalShortcutsConcurrency, HoldingStepsEveryCycleUntilTheRelease) {
  portal_.Activate("next-effect");
  // While held, each cycle steps the effect: after the first step it goes first+1, first+2,
  // first+3.
  ASSERT_TRUE(CycleUntil(engine_, [&] { return engine_.State().EffectIndex != 0; }));
  const int first = engine_.State().EffectIndex;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    engine_.WorkerCycle();
    EXPECT_EQ(engine_.State().EffectIndex, first + cycle);
  }
  portal_.Deactivate("next-effect");
  // Once the release has come, a cycle changes nothing any more.
  int last = -1;
  // Stops once two consecutive cycles leave the index unchanged, meaning the release has been
  // taken in. `last` starts at -1, so the first check never matches.
  ASSERT_TRUE(CycleUntil(engine_, [&] {
    const bool still = engine_.State().EffectIndex == last;
    last = engine_.State().EffectIndex;
    return still;
  }));
  for (int cycle = 0; cycle < 3; ++cycle) engine_.WorkerCycle();
  EXPECT_EQ(engine_.State().EffectIndex, last);
  EXPECT_EQ(engine_.State().LightMode, 0);
}

TEST(PortalShortcutsAbsent, NoPortalOnTheBusMeansNoHotkeys) {
  FakeGlobalShortcuts bus(FakeGlobalShortcuts::Mode::kAbsent);
  if (bus.Address().empty()) LUMIGLOW_SKIP_WITHOUT_TOOL() << "dbus-daemon cannot be started here";
  // With no portal on the bus, the key state is unavailable and reads every key as up.
  PortalKeyState keys(bus.Address(), {}, [] {});
  EXPECT_FALSE(keys.Available());
  EXPECT_FALSE(keys.ReadKeys()[HotKey::kShift]);
}

TEST(PortalShortcutsDeclined, TheDesktopDecliningToBindIsSaidOnce) {
  FakeGlobalShortcuts portal(FakeGlobalShortcuts::Mode::kDecline);
  if (portal.Address().empty())
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "dbus-daemon cannot be started here";
  std::atomic<int> declined{0};
  PortalKeyState keys(portal.Address(), {}, [&] { ++declined; });
  ASSERT_TRUE(keys.Available());
  EXPECT_TRUE(WaitFor([&] { return declined > 0; }));
  // The extra 100 ms gives a second decline time to arrive, so the count proves it is said only
  // once.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(declined, 1);
  EXPECT_FALSE(keys.Bound());
}

using testing::ScopedEnv;

// A Wayland session: the lamps through the LED class, the hotkeys through the
// portal, and nothing to complain about.
TEST(WaylandKeyboardStartup, LampsThroughTheLedClassAndHotkeysThroughThePortal) {
  FakeGlobalShortcuts portal;
  if (portal.Address().empty())
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "dbus-daemon cannot be started here";
  testing::LedMirror mirror;
  mirror.Add("input3::numlock");
  // The Wayland display variable selects the Wayland path. The LED variable points the LED class
  // at the mirror folder.
  ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-lumiglow-test");
  ScopedEnv leds("LUMIGLOW_SYSFS_LEDS", mirror.Folder().c_str());
  Controls controls;
  Engine engine(controls);
  std::vector<std::string> lines;
  KeyboardPlaces places;
  places.bus_address = portal.Address();
  places.say = [&](const std::string& line) { lines.push_back(line); };
  KeyboardStartup keyboard(engine, 1, places);
  EXPECT_TRUE(keyboard.LampsThroughLedClass());
  EXPECT_TRUE(keyboard.HasHotkeys());
  // All three shortcuts are bound before the tap is sent.
  ASSERT_TRUE(WaitFor([&] { return portal.Bound().size() == 3; }));
  portal.Activate("next-mode");
  portal.Deactivate("next-mode");
  ASSERT_TRUE(CycleUntil(engine, [&] { return engine.State().LightMode == 1; }));
  EXPECT_FALSE(mirror.Lit("input3::numlock"));  // silence
  // A level on group 0, with the keyboard stage run directly, lights the lamp without waiting for
  // a cycle.
  engine.State().GroupLevels[0] = 5.0f;
  engine.Hooks().keyboard_stage->Run(engine, false);
  EXPECT_TRUE(mirror.Lit("input3::numlock"));
  keyboard.RestoreOnExit();
  // The exit turns the lamp off.
  EXPECT_FALSE(mirror.Lit("input3::numlock"));
  EXPECT_EQ(mirror.Trigger("input3::numlock"), "kbd-capslock");  // as the mirror had it
  EXPECT_TRUE(lines.empty()) << lines.front();
}

}  // namespace
}  // namespace lumiglow
