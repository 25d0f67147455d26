/*
 * Checks the desktop-entry autostart against a temporary folder. The fixture points
 * XDG_CONFIG_HOME, and HOME where a test needs it, into a fresh TempFolder, so every entry lands
 * there and the environment is put back afterwards. The tests turn autostart on and off by name
 * and read the written file back. They also check how a program path is quoted for the Exec line
 * and where ProgramPath and ProgramFolderOf point.
 */
#include "platform/xdg_autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/program_path.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::ReadText;

class XdgAutostartTest : public ::testing::Test {
 protected:
  std::string Entry() const { return folder_ + "/config/autostart/Lumiglow.desktop"; }

  testing::TempFolder temp_;
  // Members are built in declaration order, so temp_ must stay above folder_, and folder_ must
  // stay above config_home_, which is built from it.
  const std::string folder_ = temp_.Path().string();
  // The tests change both further; they come back as they were.
  testing::ScopedEnv home_{"HOME"};
  testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", folder_ + "/config"};
};

TEST_F(XdgAutostartTest, AddWritesTheEntryWithTheFullPathAndRemoveDeletesIt) {
  // An empty data folder leaves the Exec line as the bare program path, which the check below
  // expects.
  XdgAutostart autostart("/usr/bin/lumiglow", "");
  EXPECT_FALSE(autostart.AutostartOn("Lumiglow"));
  autostart.SetAutostart(true, "Lumiglow");
  EXPECT_TRUE(autostart.AutostartOn("Lumiglow"));
  const std::string text = ReadText(Entry());
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nName=Lumiglow\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=/usr/bin/lumiglow\n"), std::string::npos);
  // Adding again replaces the entry; removing deletes it; removing again is silent.
  autostart.SetAutostart(true, "Lumiglow");
  // Byte-equal text shows that the second add rewrote the same entry and did not add to it.
  EXPECT_EQ(ReadText(Entry()), text);
  autostart.SetAutostart(false, "Lumiglow");
  EXPECT_FALSE(std::filesystem::exists(Entry()));
  EXPECT_FALSE(autostart.AutostartOn("Lumiglow"));
  autostart.SetAutostart(false, "Lumiglow");
  EXPECT_FALSE(std::filesystem::exists(Entry()));
  // After the adds and removes the folder must hold nothing at all, not even a leftover temporary
  // file.
  EXPECT_TRUE(std::filesystem::is_empty(folder_ + "/config/autostart"));  // no temporary left
}

TEST_F(XdgAutostartTest, TheDataFolderFollowsTheProgram) {
  // The space forces quotes around the program path, while the data folder has no special
  // characters and follows --data-dir as it stands.
  XdgAutostart autostart("/opt/Light Organ/lumiglow", "/home/u/.local/share/lumiglow");
  autostart.SetAutostart(true, "Lumiglow");
  EXPECT_NE(ReadText(Entry()).find(
                "\nExec=\"/opt/Light Organ/lumiglow\" --data-dir /home/u/.local/share/lumiglow\n"),
            std::string::npos);
}

TEST_F(XdgAutostartTest, WithoutXdgConfigHomeTheEntryGoesUnderHome) {
  // With XDG_CONFIG_HOME unset, the folder falls back to HOME plus /.config/autostart, as the next
  // line checks.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", folder_.c_str(), 1);
  EXPECT_EQ(XdgAutostart::AutostartFolder(), folder_ + "/.config/autostart");
  XdgAutostart("/usr/bin/lumiglow", "").SetAutostart(true, "Lumiglow");
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/.config/autostart/Lumiglow.desktop"));
}

TEST_F(XdgAutostartTest, AnUnwritableFolderIsSilent) {
  // A folder under /proc cannot be created, so this add has to fail without throwing.
  setenv("XDG_CONFIG_HOME", "/proc/no-such-folder", 1);
  XdgAutostart("/usr/bin/lumiglow", "").SetAutostart(true, "Lumiglow");  // must not throw or crash
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  // With neither variable set there is no folder at all, and the add below must still return
  // normally.
  EXPECT_EQ(XdgAutostart::AutostartFolder(), "");
  XdgAutostart("/usr/bin/lumiglow", "").SetAutostart(true, "Lumiglow");
}

// A space needs quotes, and a percent sign is doubled even when unquoted. Inside quotes a dollar,
// double quote or backslash gets a backslash, and every backslash is then doubled once more, so
// the file holds two backslashes before $ and four for a single backslash. An empty argument
// becomes a pair of quotes.
TEST(QuoteExecArgumentTest, QuotesWhatTheDesktopEntryRulesRequire) {
  const struct {
    std::string in, out;
  } cases[] = {{"/usr/bin/lumiglow", "/usr/bin/lumiglow"},
               {"/opt/a b/x", "\"/opt/a b/x\""},
               {"/opt/100%/x", "/opt/100%%/x"},
               {"/opt/$HOME/x", "\"/opt/\\\\$HOME/x\""},
               {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
               {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
               {"", "\"\""}};
  for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.in), c.out) << c.in;
}

// ProgramPath must be an absolute path to the running binary. ProgramFolderOf keeps the trailing
// slash and gives an empty string for a name with no folder.
TEST(ProgramPathTest, IsTheRunningFile) {
  const std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
  EXPECT_EQ(ProgramFolderOf("/usr/bin/lumiglow"), "/usr/bin/");
  EXPECT_EQ(ProgramFolderOf("lumiglow"), "");
}

}  // namespace
}  // namespace lumiglow
