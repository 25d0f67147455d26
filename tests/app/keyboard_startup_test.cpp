/*
 * Tests KeyboardStartup where nothing can drive the keyboard. The display does not answer, the
 * session bus is missing, and the lamps come from a LedMirror folder named by LUMIGLOW_SYSFS_LEDS.
 * Each test builds a startup and reads the lines it passes to places.say, along with whether lamps
 * go through the LED class, whether hotkeys exist and the mirror's lamp states. The second
 * constructor argument decides whether a missing-lamps line is said at once (1) or only when
 * ExplainMissingLamps is called (0).
 */
#include "app/core/keyboard_startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/keyboard_notices.h"
#include "texts/cp1251.h"
#include "engine/engine.h"
#include "outputs/keyboard_led_mirror.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::LedMirror;

using testing::ScopedEnv;

// No X server owns the keyboard: a display that does not answer, a session bus
// without the portal, the lamps from a mirror of /sys/class/leds.
class KeyboardStartupTest : public ::testing::Test {
 protected:
  // Neither the display ":4711" nor the bus socket path exists, so both ways of getting hotkeys
  // fail; each line said is appended to lines_.
  KeyboardPlaces Places() {
    KeyboardPlaces places;
    places.display = ":4711";
    places.bus_address = "unix:path=/nonexistent/lumiglow-bus";
    places.say = [this](const std::string& line) { lines_.push_back(line); };
    return places;
  }

  LedMirror mirror_;
  // Members are built in declaration order, so mirror_ exists before its folder is put in the
  // environment, and controls_ exists before engine_ is built from it.
  ScopedEnv leds_{"LUMIGLOW_SYSFS_LEDS", mirror_.Folder().c_str()};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
  Controls controls_;
  Engine engine_{controls_};
  std::vector<std::string> lines_;
  // Default-built notices hold the built-in texts that the expected lines are compared with.
  const KeyboardNotices built_in_;
};

TEST_F(KeyboardStartupTest, WithNeitherWayOneLineEachSaysWhyAndTheEngineRuns) {
  {
    KeyboardStartup keyboard(engine_, 1, Places());
    // No lamp yet: said, and the LED class stays watched for a keyboard.
    EXPECT_TRUE(keyboard.LampsThroughLedClass());
    EXPECT_FALSE(keyboard.HasHotkeys());
    EXPECT_EQ(controls_.State(ctl::kKeyboardButton), 1);  // KEY_LED still shows on the button
    const std::vector<std::string> expected = {
        built_in_.Utf8(KeyboardNotice::kNoLamps) + " " + mirror_.Folder(),
        built_in_.Utf8(KeyboardNotice::kNoShortcutPortal)};
    EXPECT_EQ(lines_, expected);
    // The engine must keep cycling with no lamps, and one more cycle runs after KeyboardStartup is
    // destroyed at the closing brace.
    for (int cycle = 0; cycle < 3; ++cycle) engine_.WorkerCycle();
    keyboard.RestoreOnExit();
  }
  engine_.WorkerCycle();
}

TEST_F(KeyboardStartupTest, WithTheOutputOffTheLampsLineWaitsForTheButton) {
  KeyboardStartup keyboard(engine_, 0, Places());
  EXPECT_EQ(lines_.size(), 1u);  // the hotkeys only
  keyboard.ExplainMissingLamps();
  // Called twice, yet only one line is added: the missing-lamps line is said once.
  keyboard.ExplainMissingLamps();
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_TRUE(lines_[1].starts_with(built_in_.Utf8(KeyboardNotice::kNoLamps)));
}

TEST_F(KeyboardStartupTest, LampsThatCannotBeWrittenAreNamedWithTheUdevRule) {
  mirror_.Add("input3::capslock");
  // A lamp that exists but cannot be written leaves the keyboard unconnected. The first line names
  // its brightness file and the udev rule file to install.
  mirror_.Block("input3::capslock");
  KeyboardStartup keyboard(engine_, 1, Places());
  EXPECT_FALSE(keyboard.Connected());
  ASSERT_FALSE(lines_.empty());
  EXPECT_NE(lines_[0].find("input3::capslock/brightness"), std::string::npos);
  EXPECT_NE(lines_[0].find("71-lumiglow-leds.rules"), std::string::npos);
}

TEST_F(KeyboardStartupTest, KeyboardLampsGoThroughTheLedClass) {
  mirror_.Add("input3::numlock");
  mirror_.Add("input3::capslock");
  KeyboardStartup keyboard(engine_, 1, Places());
  ASSERT_TRUE(keyboard.Connected());
  EXPECT_TRUE(keyboard.LampsThroughLedClass());
  EXPECT_EQ(lines_.size(), 1u);  // only the hotkeys'
  // A level in group 1, run through the keyboard stage, lights capslock. RestoreOnExit turns it
  // off and puts back its kernel trigger "kbd-capslock".
  engine_.State().GroupLevels[1] = 5.0f;
  engine_.Hooks().keyboard_stage->Run(engine_, false);
  EXPECT_TRUE(mirror_.Lit("input3::capslock"));
  keyboard.RestoreOnExit();
  EXPECT_FALSE(mirror_.Lit("input3::capslock"));
  EXPECT_EQ(mirror_.Trigger("input3::capslock"), "kbd-capslock");
}

TEST_F(KeyboardStartupTest, TheLinesSpeakTheChosenLanguage) {
  testing::TempFolder data{testing::TempFolder::kEnter};
  // The language file is CP1251, so the expected line is its text converted to UTF-8.
  testing::WriteFile("Deutsch.lng", "[MainWin]\r\nac103 = Keine Tastenk\xfcrzel\r\n");
  KeyboardPlaces places = Places();
  places.language = "Deutsch";
  KeyboardStartup keyboard(engine_, 0, places);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], Utf8FromCp1251("Keine Tastenk\xfcrzel"));
}

TEST(KeyboardNoticesTest, EveryTextHasItsKeyInTheShippedEnglishFile) {
  testing::TempFolder data{testing::TempFolder::kEnter};
  std::filesystem::copy_file(LUMIGLOW_SOURCE_DIR "/assets/English.lng", "English.lng");
  const KeyboardNotices english = KeyboardNotices::ForLanguage("English");
  const KeyboardNotices russian;
  // A key missing from English.lng would fall back to the built-in text, so each English notice
  // must differ from it.
  for (int i = 0; i < kKeyboardNoticeCount; ++i) {
    const auto which = static_cast<KeyboardNotice>(i);
    EXPECT_NE(english.Get(which), russian.Get(which)) << KeyboardNotices::KeyOf(which);
  }
  EXPECT_EQ(english.Get(KeyboardNotice::kNextMode), "Next light mode");
}

}  // namespace
}  // namespace lumiglow
