// A run speaks one language on standard error: its diagnostics (a strip that
// cannot be found, a device that is no serial line) in the same language as
// its keyed lines (what it plays).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace lumiglow {
namespace {

struct RunLanguage {
  const char* name;
  const char* language;  // setting.dat's Language
  bool cyrillic;         // every line has Russian words; else none has
};

class TerminalLanguageTest : public ::testing::TestWithParam<RunLanguage> {
 protected:
  testing::TempFolder folder_;
};

bool HasCyrillic(const std::string& line) {
  // UTF-8 lead bytes of U+0400..U+04FF.
  for (unsigned char c : line)
    if (c == 0xD0 || c == 0xD1) return true;
  return false;
}

TEST_P(TerminalLanguageTest, EveryLineOnStandardErrorIsInTheRunsLanguage) {
  const RunLanguage& run = GetParam();
  const std::string data = (folder_.Path() / "data").string();
  std::filesystem::create_directory(data);
  folder_.Write("data/setting.dat",
                std::string("Language = ") + run.language + "\r\nRS232 = /dev/null\r\n");
  const std::string command =
      "cd '" + folder_.Path().string() +
      "' && env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 '" LUMIGLOW_BINARY
      "' --headless --data-dir '" +
      data +
      "' --input demo --cycles 60 --ddp nowhere.invalid"
      " >/dev/null 2>stderr.txt";
  const int status = std::system(command.c_str());
  const std::string errors = testing::ReadText(folder_.Path() / "stderr.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;

  std::istringstream lines(errors);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_EQ(HasCyrillic(line), run.cyrillic) << line;
  // The demo, the strip and the serial line.
  EXPECT_GE(count, 3) << errors;
}

INSTANTIATE_TEST_SUITE_P(Languages, TerminalLanguageTest,
                         ::testing::Values(RunLanguage{"BuiltInRussian", "", true},
                                           RunLanguage{"English", "English", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow
