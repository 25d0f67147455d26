// The keyboard lamps through the kernel's LED class, against a folder laid out
// like /sys/class/leds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fake_keyboard_locks.h"
#include "keyboard_led_mirror.h"
#include "outputs/keyboard_leds.h"
#include "platform/led_class_lamps.h"

namespace lumiglow {
namespace {

using enum LockKey;
using testing::LedMirror;

// One trigger file's text and the trigger expected as the current one.
struct TriggerCase {
  const char* text;
  const char* current;
};

class CurrentTriggerTest : public ::testing::TestWithParam<TriggerCase> {};

// A bracketed word is current; without brackets the single word is; a trailing newline is dropped,
// and empty text gives an empty name.
TEST_P(CurrentTriggerTest, NamesTheBracketedOrOnlyWord) {
  EXPECT_EQ(CurrentTrigger(GetParam().text), GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CurrentTriggerTest,
    ::testing::Values(TriggerCase{"none kbd-scrolllock [kbd-capslock] kbd-numlock\n",
                                  "kbd-capslock"},
                      TriggerCase{"[none] kbd-capslock\n", "none"}, TriggerCase{"none", "none"},
                      TriggerCase{"kbd-numlock\n", "kbd-numlock"}, TriggerCase{"", ""}));

// Four of the six LEDs are lock lamps of keyboards; phy0-led and input5::kana must be left alone.
class LedClassLampsTest : public ::testing::Test {
 protected:
  LedClassLampsTest() {
    mirror_.Add("input3::capslock", "1\n");
    mirror_.Add("input3::numlock", "0\n", "none [kbd-numlock]\n");
    mirror_.Add("input3::scrolllock", "0\n", "[none] kbd-scrolllock\n");
    mirror_.Add("input9::capslock", "0\n");
    mirror_.Add("phy0-led", "1\n", "[phy0rx]\n");            // not a keyboard's
    mirror_.Add("input5::kana", "0\n", "[kbd-kanalock]\n");  // not a lamp of ours
  }

  LedMirror mirror_;
};

TEST_F(LedClassLampsTest, FindsEveryKeyboardsLampsThroughTheLinksAndNothingElse) {
  // The three lamps of input3 and input9's caps lock make four.
  LedClassLamps lamps(mirror_.Folder());
  EXPECT_EQ(lamps.LampCount(), 4u);
  EXPECT_EQ(lamps.FirstUnwritable(), "");
  // A lock reads as on only when every one of its lamps is lit.
  EXPECT_FALSE(lamps.IsLockOn(kCapsLock));  // one keyboard's is off
  mirror_.SetBrightness("input9::capslock", "1\n");
  EXPECT_TRUE(lamps.IsLockOn(kCapsLock));
}

TEST_F(LedClassLampsTest, LightingTakesTheLampFromItsTriggerOnceAndWritesOnlyChanges) {
  // RecordLamps keeps each lamp's brightness and trigger for the restore.
  LedClassLamps lamps(mirror_.Folder());
  lamps.RecordLamps();
  lamps.SetLock(kCapsLock, true);
  // Lighting sets the trigger to none before writing, so the trigger no longer overrides the
  // brightness.
  EXPECT_EQ(mirror_.Trigger("input3::capslock"), "none");
  EXPECT_EQ(mirror_.Brightness("input3::capslock"), "1\n");  // already lit: not written
  // The lamp written carries no newline, which tells it apart from the untouched "1\n" of input3.
  EXPECT_EQ(mirror_.Brightness("input9::capslock"), "1");
  EXPECT_EQ(mirror_.Trigger("input3::numlock"), "none [kbd-numlock]\n");  // not yet touched
  lamps.SetLock(kCapsLock, false);
  EXPECT_EQ(mirror_.Brightness("input3::capslock"), "0");
  EXPECT_EQ(mirror_.Brightness("input9::capslock"), "0");
  // An LED that is no lock lamp is never written.
  EXPECT_EQ(mirror_.Brightness("phy0-led"), "1\n");
}

TEST_F(LedClassLampsTest, RestoreGivesEveryTakenLampItsTriggerAndBrightness) {
  LedClassLamps lamps(mirror_.Folder());
  lamps.RecordLamps();
  lamps.SetLock(kCapsLock, false);
  lamps.SetLock(kNumLock, true);
  lamps.SetLock(kScrollLock, true);
  // Each taken lamp gets back the brightness recorded and the bracketed trigger alone; scroll
  // lock, whose trigger was [none], gets none.
  EXPECT_TRUE(lamps.RestoreLamps());
  EXPECT_EQ(mirror_.Brightness("input3::capslock"), "1");
  EXPECT_EQ(mirror_.Trigger("input3::capslock"), "kbd-capslock");
  EXPECT_EQ(mirror_.Brightness("input3::numlock"), "0");
  EXPECT_EQ(mirror_.Trigger("input3::numlock"), "kbd-numlock");
  EXPECT_EQ(mirror_.Brightness("input3::scrolllock"), "0");
  EXPECT_EQ(mirror_.Trigger("input3::scrolllock"), "none");  // it had no trigger

  // A second restore without the music having written anything touches nothing.
  mirror_.SetBrightness("input3::numlock", "1\n");
  // The restore writes only lamps the program wrote since the last restore.
  lamps.RestoreLamps();
  EXPECT_EQ(mirror_.Brightness("input3::numlock"), "1\n");
}

TEST_F(LedClassLampsTest, AKeyboardPluggedInLaterOrAgainIsLitAndGivenBack) {
  // With the zero interval passed here, the next SetLock already sees input9 gone and input12 new.
  LedClassLamps lamps(mirror_.Folder(), std::chrono::milliseconds(0));
  lamps.RecordLamps();
  lamps.SetLock(kCapsLock, true);
  // input9 is plugged out; it comes back as input12, its lamp off under its trigger.
  mirror_.Remove("input9::capslock");
  mirror_.Add("input12::capslock", "0\n", "none [kbd-capslock]\n");
  lamps.SetLock(kCapsLock, true);
  // One lamp gone and one come keeps the count at four.
  EXPECT_EQ(lamps.LampCount(), 4u);
  EXPECT_TRUE(mirror_.Lit("input12::capslock"));
  EXPECT_EQ(mirror_.Trigger("input12::capslock"), "none");
  EXPECT_TRUE(lamps.IsLockOn(kCapsLock));  // the gone lamp counts no more
  // input12 is given back as it was when found: off, under kbd-capslock.
  EXPECT_TRUE(lamps.RestoreLamps());
  EXPECT_EQ(mirror_.Brightness("input12::capslock"), "0");
  EXPECT_EQ(mirror_.Trigger("input12::capslock"), "kbd-capslock");
  EXPECT_EQ(mirror_.Trigger("input3::capslock"), "kbd-capslock");
}

TEST_F(LedClassLampsTest, ALampThatCannotBeWrittenIsNamed) {
  // Block makes the brightness unwritable; FirstUnwritable names that file's path.
  mirror_.Block("input9::capslock");
  LedClassLamps lamps(mirror_.Folder());
  EXPECT_NE(lamps.FirstUnwritable().find("input9::capslock/brightness"), std::string::npos);
}

TEST(LedClassLampsMissing, AFolderWithoutLampsOrNoFolderFindsNoneUntilAKeyboardComes) {
  LedMirror mirror;
  EXPECT_EQ(LedClassLamps(mirror.Folder()).LampCount(), 0u);
  // An empty folder and a missing one both give no lamps rather than an error.
  EXPECT_EQ(LedClassLamps(mirror.Folder() + "/absent").LampCount(), 0u);
  LedClassLamps lamps(mirror.Folder(), std::chrono::milliseconds(0));
  lamps.RecordLamps();
  mirror.Add("input7::numlock", "0\n", "[kbd-numlock]\n");
  // A keyboard that comes after RecordLamps is still lit and, at the restore, given back its
  // trigger.
  lamps.SetLock(kNumLock, true);
  EXPECT_TRUE(mirror.Lit("input7::numlock"));
  lamps.RestoreLamps();
  EXPECT_EQ(mirror.Trigger("input7::numlock"), "kbd-numlock");
}

// The lamp step over the LED class lights the lamps exactly as it switches the
// lock keys (here the lock keys of the fake), cycle by cycle for the same music,
// and the exit gives the lamps back as they were.
TEST(LedClassLampStep, FollowsTheLockSequenceAndGivesTheLampsBack) {
  LedMirror mirror;
  // Two keyboards, each with the three lamps, num lock lit under its trigger.
  const std::vector<std::string> keyboards = {"input3", "input11"};
  for (const std::string& k : keyboards) {
    mirror.Add(k + "::numlock", "1\n", "none [kbd-numlock]\n");
    mirror.Add(k + "::capslock", "0\n");
    mirror.Add(k + "::scrolllock", "0\n", "[none] kbd-scrolllock\n");
  }
  Controls lock_controls, lamp_controls;
  Engine lock_engine(lock_controls), lamp_engine(lamp_controls);
  FakeKeyboardLocks locks;
  // The fake's num lock starts on to match the lamps, so both steps record the same starting
  // state.
  locks.Set(kNumLock, true);
  LedClassLamps lamps(mirror.Folder());
  KeyboardLeds by_locks(locks), by_lamps(lamps);
  for (Controls* c : {&lock_controls, &lamp_controls}) c->SetState(ctl::kKeyboardButton, 1);
  by_locks.RecordLockStates();
  by_lamps.RecordLockStates();

  // A fixed seed gives the same music each run, and both engines get the same level each cycle.
  std::mt19937 music(7);
  std::uniform_real_distribution<float> level(0.0f, 12.0f);
  for (int cycle = 0; cycle < 200; ++cycle) {
    for (int g = 0; g < 3; ++g) {
      // Cycles 0..2 of every 37 are silent.
      const float l = cycle % 37 < 3 ? 0.0f : level(music);  // now and then a silence
      lock_engine.State().GroupLevels[g] = l;
      lamp_engine.State().GroupLevels[g] = l;
    }
    by_locks.Run(lock_engine, false);
    by_lamps.Run(lamp_engine, false);
    for (const std::string& k : keyboards) {
      // After every cycle each keyboard's lamps match the fake's locks.
      ASSERT_EQ(mirror.Lit(k + "::numlock"), locks.IsLockOn(kNumLock)) << cycle;
      ASSERT_EQ(mirror.Lit(k + "::capslock"), locks.IsLockOn(kCapsLock)) << cycle;
      ASSERT_EQ(mirror.Lit(k + "::scrolllock"), locks.IsLockOn(kScrollLock)) << cycle;
    }
  }
  // Num lock comes back lit under kbd-numlock, and scroll lock dark under none.
  by_lamps.RestoreLockStatesOnExit(1);
  for (const std::string& k : keyboards) {
    EXPECT_EQ(mirror.Trigger(k + "::numlock"), "kbd-numlock");
    EXPECT_TRUE(mirror.Lit(k + "::numlock"));
    EXPECT_EQ(mirror.Trigger(k + "::capslock"), "kbd-capslock");
    EXPECT_EQ(mirror.Trigger(k + "::scrolllock"), "none");
    EXPECT_FALSE(mirror.Lit(k + "::scrolllock"));
  }
  // After the exit's restore, no lamp step writes a lamp again.
  mirror.SetBrightness("input3::scrolllock", "0\n");
  lamp_engine.State().GroupLevels[2] = 50.0f;
  // Even a high level after the exit's restore leaves the lamp as it is.
  by_lamps.Run(lamp_engine, false);
  EXPECT_EQ(mirror.Brightness("input3::scrolllock"), "0\n");
}

}  // namespace
}  // namespace lumiglow
