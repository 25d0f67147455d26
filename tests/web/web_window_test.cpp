// The web remote beside the window: a command from the socket goes through
// the window's own control event, and the window's close path saves it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "live_program.h"
#include "missing_tool.h"
#include "temp_folder.h"
#include "web_client.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using namespace webtest;
using namespace std::chrono_literals;

TEST(WebWindowTest, TheWindowTakesTheRemotesCommandsAsItsOwnControlEvents) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "no X server; scripts/test.sh starts Xvfb";
  const testing::TempFolder folder;
  const fs::path& dir = folder.Path();
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  // The effect file, or start-up stops at the message that it cannot be read.
  fs::copy_file(fs::path(LUMIGLOW_SOURCE_DIR) / "assets" / "effect.sdu", dir / "effect.sdu");
  fs::copy_file(fs::path(LUMIGLOW_SOURCE_DIR) / "assets" / "English.lng", dir / "English.lng");
  const int port = FreePort();
  {
    // An own runtime folder: another window running on this machine is not ours.
    LiveProgram program(LUMIGLOW_BINARY, dir,
                        {"--data-dir", ".", "--input", "demo", "--web", std::to_string(port)},
                        {"XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "QT_QPA_PLATFORM=xcb"});
    const std::string url = program.WaitForUrl();
    ASSERT_FALSE(url.empty()) << program.Errors();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    Connection c(port);
    ASSERT_TRUE(OpenSocket(c, "/ws?token=" + TokenOf(url), host));
    // The window's sound-source box, offered to the page as it stands (the
    // list comes once the sound server has answered: a later setup may bring
    // it), and its language box with the built-in language among the files'.
    std::string setup = c.ReadFrame();
    for (int k = 0; k < 200 && setup.find("\"sources\":[\"") == std::string::npos; ++k) {
      const std::string next = c.ReadFrame(100ms);
      if (next.find("{\"t\":\"s\"") == 0) setup = next;
    }
    EXPECT_NE(setup.find("\"sources\":[\""), std::string::npos) << setup;
    EXPECT_NE(setup.find("\"languages\":[\"English\",\"Русский\"]"), std::string::npos) << setup;
    for (const char* command :
         {"set 19 4", "set 21 37", "set 69 1", "set 45 1", "set 92 2", "set 93 40", "set 20 0"})
      ASSERT_TRUE(c.Send(Frame(1, command)));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(program.Alive()) << program.Errors();
    EXPECT_EQ(program.Stop(), 0) << program.Errors();
  }
  // The mode reached the engine through the mode box's event (the store alone
  // would not change it), and the preset keeps it with the level.
  const std::string preset = SettingKey(dir / "setting.dat", "Preset");
  ASSERT_TRUE(fs::exists(dir / (preset + ".patt"))) << preset;
  EXPECT_EQ(SettingKey(dir / (preset + ".patt"), "EFFECT CMU"), "4");
  EXPECT_EQ(SettingKey(dir / (preset + ".patt"), "Level"), "37");
  EXPECT_EQ(SettingKey(dir / "setting.dat", "Invert"), "1");
  EXPECT_EQ(SettingKey(dir / "setting.dat", "LPT_LED"), "1");
  // The DMX boxes' own step keeps them at once.
  EXPECT_EQ(SettingKey(dir / "setting.dat", "DMX_UNIVERSE"), "2");
  EXPECT_EQ(SettingKey(dir / "setting.dat", "DMX_START"), "40");
  // The page chose the language as the window's box would.
  EXPECT_EQ(SettingKey(dir / "setting.dat", "Language"), "English");
}

TEST(WebWindowTest, ThePageChoosesTheSoundSourceAsTheWindowsBoxDoes) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "no X server; scripts/test.sh starts Xvfb";
  if (std::system("pactl info >/dev/null 2>&1") != 0)
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "no Pulse server answers (scripts/start-pulse.sh starts one)";
  const testing::TempFolder folder;
  const fs::path& dir = folder.Path();
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  fs::copy_file(fs::path(LUMIGLOW_SOURCE_DIR) / "assets" / "effect.sdu", dir / "effect.sdu");
  const int port = FreePort();
  std::string wanted;
  {
    LiveProgram program(LUMIGLOW_BINARY, dir,
                        {"--data-dir", ".", "--show", "--web", std::to_string(port)},
                        {"XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "QT_QPA_PLATFORM=xcb"});
    const std::string url = program.WaitForUrl();
    ASSERT_FALSE(url.empty()) << program.Errors();
    Connection c(port);
    ASSERT_TRUE(OpenSocket(c, "/ws?token=" + TokenOf(url), "127.0.0.1:" + std::to_string(port)));
    // The box lists the default input and what is playing first.
    std::string setup, frame;
    for (int i = 0; i < 60 && (setup.find("\"sources\":[\"") == std::string::npos ||
                               StateInFrame(frame, 33) == -999);
         ++i) {
      const std::string message = c.ReadFrame();
      (message.find("\"t\":\"s\"") != std::string::npos ? setup : frame) = message;
    }
    ASSERT_NE(setup.find("\"sources\":[\""), std::string::npos) << setup;
    const int now = StateInFrame(frame, 33);  // the source box is last
    const int choose = now == 0 ? 1 : 0;
    wanted = choose == 0 ? "default" : "monitor";
    ASSERT_TRUE(c.Send(Frame(1, "set 94 " + std::to_string(choose))));
    bool echoed = false;
    for (int i = 0; i < 60 && !echoed; ++i) echoed = StateInFrame(c.ReadFrame(), 33) == choose;
    EXPECT_TRUE(echoed);
    EXPECT_EQ(program.Stop(), 0) << program.Errors();
  }
  // The box's own step keeps the choice as INPUT at once.
  EXPECT_EQ(SettingKey(dir / "setting.dat", "INPUT"), wanted);
}

}  // namespace
}  // namespace lumiglow
