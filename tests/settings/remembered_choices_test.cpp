// Names that would leave the folder select and save nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "outputs/serial_link.h"
#include "settings/file_names.h"
#include "settings/presets.h"
#include "settings/saving_sequences.h"
#include "settings_rig.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::SettingsRig;
using testing::TempFolder;
using testing::WriteFile;

TEST(FileNameTest, NamesThatStayInTheFolder) {
  struct Case {
    std::string name;
    bool stays;
  };
  const Case cases[] = {
      {"Rock", true},
      {"", true},  // ".patt", as a missing name always gave
      {"..Rock", true},
      {"Rock..", true},
      {".", false},
      {"..", false},
      {"../outside/evil", false},
      {"/etc/passwd", false},
      {"sub/Rock", false},
      {std::string("Ro\0ck", 5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNameInFolder(c.name), c.stays) << c.name;
}

}  // namespace
}  // namespace lumiglow
