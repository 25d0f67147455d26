// The INPUT key: only a choice that names a source is taken from the file, and
// saving it keeps every other line.
#include "settings/input_setting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "temp_folder.h"

namespace lumiglow {
namespace {

// Each case rewrites setting.dat with one line. Only monitor, default or pulse: with a name is
// taken. A bare pulse:, a file path, demo or a file without the key all read as no choice.
TEST(InputSettingTest, OnlyASourceChoiceIsTaken) {
  testing::TempFolder folder{testing::TempFolder::kEnter};
  const struct {
    const char* line;
    std::optional<std::string> expected;
  } cases[] = {
      {"INPUT = monitor\r\n", "monitor"},
      {"INPUT = default\r\n", "default"},
      {"INPUT = pulse:alsa_input.usb\r\n", "pulse:alsa_input.usb"},
      {"INPUT = pulse:\r\n", std::nullopt},
      {"INPUT = /home/u/song.flac\r\n", std::nullopt},
      {"INPUT = demo\r\n", std::nullopt},
      {"Preset = Rock\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    // Binary mode writes the CRLF line ends unchanged.
    std::ofstream("setting.dat", std::ios::binary) << c.line;
    EXPECT_EQ(ReadInputSetting("setting.dat"), c.expected) << c.line;
  }
  // A missing file gives no value rather than an error.
  EXPECT_EQ(ReadInputSetting("missing.dat"), std::nullopt);
}

TEST(InputSettingTest, SavingKeepsTheOtherLines) {
  testing::TempFolder folder{testing::TempFolder::kEnter};
  std::ofstream("setting.dat", std::ios::binary)
      << "Preset = Rock\r\nINPUT = default\r\nfr1 = 3\r\n";
  // With no path given, this writes the setting.dat that the test reads back from the entered
  // folder. Only the INPUT value changes; the lines around it and their CRLF ends stay.
  SaveInputSetting("pulse:out.monitor");
  std::ifstream in("setting.dat", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Preset = Rock\r\nINPUT = pulse:out.monitor\r\nfr1 = 3\r\n");
}

}  // namespace
}  // namespace lumiglow
