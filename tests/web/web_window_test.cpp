// The web remote beside the window: a command from the socket goes through
// the window's own control event, and the window's close path saves it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "live_program.h"
#include "web_client.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using namespace webtest;
using namespace std::chrono_literals;

std::string Key(const fs::path& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
  }
  return "<none>";
}

TEST(WebWindowTest, TheWindowTakesTheRemotesCommandsAsItsOwnControlEvents) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    GTEST_SKIP() << "no X server; scripts/test.sh starts Xvfb";
  const fs::path dir =
      fs::temp_directory_path() / ("lumiglow-webwin-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  // The effect file, or start-up stops at the message that it cannot be read.
  fs::copy_file(fs::path(LUMIGLOW_SOURCE_DIR) / "assets" / "effect.sdu", dir / "effect.sdu");
  const int port = FreePort();
  {
    // An own runtime folder: another window running on this machine is not ours.
    LiveProgram program(LUMIGLOW_BINARY, dir,
                        {"--data-dir", ".", "--input", "demo", "--web", std::to_string(port)},
                        {"XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_FALSE(program.WaitForUrl().empty()) << program.Errors();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    Connection c(port);
    ASSERT_TRUE(OpenSocket(c, "/ws", host));
    ASSERT_FALSE(c.ReadFrame().empty());
    for (const char* command : {"set 19 4", "set 21 37", "set 69 1", "set 45 1"})
      ASSERT_TRUE(c.Send(Frame(1, command)));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(program.Alive()) << program.Errors();
    EXPECT_EQ(program.Stop(), 0) << program.Errors();
  }
  // The mode reached the engine through the mode box's event (the store alone
  // would not change it), and the preset keeps it with the level.
  const std::string preset = Key(dir / "setting.dat", "Preset");
  ASSERT_TRUE(fs::exists(dir / (preset + ".patt"))) << preset;
  EXPECT_EQ(Key(dir / (preset + ".patt"), "EFFECT CMU"), "4");
  EXPECT_EQ(Key(dir / (preset + ".patt"), "Level"), "37");
  EXPECT_EQ(Key(dir / "setting.dat", "Invert"), "1");
  EXPECT_EQ(Key(dir / "setting.dat", "LPT_LED"), "1");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumiglow
