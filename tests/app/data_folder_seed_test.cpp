/*
 * Tests seeding of a user data folder from a folder of shipped files, the writing of a first
 * preset, and how both folders are located. The fixture builds a share folder holding four data
 * files plus an image that must not be copied. Each shipped file's content names the file, so a
 * copy can be told from the user's own. Every seeding call is expected to return an empty string
 * on success.
 */
#include "app/core/data_folder_seed.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::ReadText;
using testing::WriteFile;

namespace fs = std::filesystem;

class DataFolderSeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `shipped_` stands in for the installed share folder, under the temporary folder.
    shipped_ = folder_.Path() / "share";
    fs::create_directories(shipped_);
    for (const char* name : {"effect.sdu", "English.lng", "_spravka.rtf", "English_avtori.rtf"})
      WriteFile(shipped_ / name, std::string("shipped ") + name);
    // A file outside the set of data files: a seed that copied whole folders would bring it along.
    WriteFile(shipped_ / "lumiglow.png", "not a data file");
  }

  testing::TempFolder folder_;
  fs::path shipped_;
};

TEST_F(DataFolderSeedTest, AFreshFolderGetsTheEffectLanguageAndHelpFiles) {
  const fs::path user = folder_.Path() / "home/.local/share/lumiglow";
  // The user folder and its parents do not exist yet, so seeding has to create the whole path.
  EXPECT_TRUE(SeedDataFolder(user.string(), shipped_.string()).empty());
  for (const char* name : {"effect.sdu", "English.lng", "_spravka.rtf", "English_avtori.rtf"})
    EXPECT_EQ(ReadText(user / name), std::string("shipped ") + name);
  EXPECT_FALSE(fs::exists(user / "lumiglow.png"));
}

TEST_F(DataFolderSeedTest, TheUsersOwnFilesAreNeverReplaced) {
  const fs::path user = folder_.Path() / "user";
  fs::create_directories(user);
  WriteFile(user / "effect.sdu", "my effects");
  // setting.dat is not among the shipped files; it must come through untouched as well.
  WriteFile(user / "setting.dat", "Invert=1\r\n");
  EXPECT_TRUE(SeedDataFolder(user.string(), shipped_.string()).empty());
  EXPECT_EQ(ReadText(user / "effect.sdu"), "my effects");
  EXPECT_EQ(ReadText(user / "setting.dat"), "Invert=1\r\n");
  // The files the user lacked are still filled in next to their own.
  EXPECT_EQ(ReadText(user / "English.lng"), "shipped English.lng");
}

TEST_F(DataFolderSeedTest, WithoutAShareFolderNothingHappens) {
  const fs::path user = folder_.Path() / "user";
  EXPECT_TRUE(SeedDataFolder(user.string(), (folder_.Path() / "nowhere").string()).empty());
  // With no share folder, not even the empty user folder is created.
  EXPECT_FALSE(fs::exists(user));
}

TEST_F(DataFolderSeedTest, ALinkInTheFolderIsNeitherReplacedNorFollowed) {
  const fs::path user = folder_.Path() / "user";
  fs::create_directories(user);
  // The link points at a file that does not exist. Writing through it would create outside.sdu,
  // and replacing it would turn it into a regular file.
  fs::create_symlink(folder_.Path() / "outside.sdu", user / "effect.sdu");  // dangling
  EXPECT_TRUE(SeedDataFolder(user.string(), shipped_.string()).empty());
  EXPECT_TRUE(fs::is_symlink(user / "effect.sdu"));
  EXPECT_FALSE(fs::exists(folder_.Path() / "outside.sdu"));
}

// The first preset: only where there are neither settings nor presets yet.
TEST_F(DataFolderSeedTest, AFirstPresetOnlyWhereNothingWasChosenYet) {
  struct Case {
    const char* name;
    const char* existing;  // a file already in the folder, or null
    bool seeded;
  };
  // Only a setting.dat or some .patt file stops the seeding; a help or language file alone does
  // not. ".patt" is the preset with the empty name.
  const Case cases[] = {
      {"empty", nullptr, true},
      {"help only", "English.lng", true},
      {"settings", "setting.dat", false},
      {"a preset", "Rock.patt", false},
      {"the unnamed preset", ".patt", false},
  };
  for (const Case& c : cases) {
    const fs::path user = folder_.Path() / c.name;
    fs::create_directories(user);
    if (c.existing) WriteFile(user / c.existing, "mine");
    EXPECT_TRUE(SeedFirstPreset(user.string()).empty()) << c.name;
    EXPECT_EQ(fs::exists(user / "Music.patt"), c.seeded) << c.name;
    if (c.existing) {
      EXPECT_EQ(ReadText(user / c.existing), "mine") << c.name;
    }
  }
  const fs::path user = folder_.Path() / "empty";
  // After the loop the "empty" case is read back: the new setting.dat names the first preset as
  // its chosen one.
  EXPECT_EQ(ReadText(user / "setting.dat"), "Preset = Music\r\n");
  const std::string preset = ReadText(user / "Music.patt");
  EXPECT_NE(preset.find("EFFECT CMU = 2\r\n"), std::string::npos);  // self-adjusting
  EXPECT_NE(preset.find("EFFECT SDU = 1\r\n"), std::string::npos);
}

TEST(DataFolderPaths, UserFolderFollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  // XDG_DATA_HOME is used only when it is an absolute path; null, empty or relative falls back to
  // HOME. With neither variable set, the result is empty.
  const Case cases[] = {
      {"/data", "/home/a", "/data/lumiglow"},
      {nullptr, "/home/a", "/home/a/.local/share/lumiglow"},
      {"", "/home/a", "/home/a/.local/share/lumiglow"},
      {"relative", "/home/a", "/home/a/.local/share/lumiglow"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserDataFolder(c.xdg, c.home), c.folder) << (c.xdg ? c.xdg : "(null)");
}

TEST(DataFolderPaths, ShippedFilesLieBesideTheProgramsBinFolder) {
  // The program's bin folder is replaced by share/lumiglow beside it, whatever prefix lies above
  // it.
  EXPECT_EQ(ShippedFilesFolder("/usr/bin/lumiglow"), "/usr/share/lumiglow");
  EXPECT_EQ(ShippedFilesFolder("/tmp/x/usr/bin/lumiglow"), "/tmp/x/usr/share/lumiglow");
}

}  // namespace
}  // namespace lumiglow
