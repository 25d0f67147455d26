// A new user's first start, as the program meets it: a home with no data
// folder, a locale, a live headless run on a music file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "wav_writer.h"

namespace lumiglow {
namespace {

using testing::ReadText;

namespace fs = std::filesystem;

// Two seconds of music-like sound: a low beat and a tone that moves.
void WriteMusic(const fs::path& path) {
  std::vector<short> data(2 * 22050);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const double t = static_cast<double>(i) / 22050.0;
    const double beat = std::fmod(t, 0.25) < 0.08 ? std::sin(2 * std::numbers::pi * 60 * t) : 0.0;
    const double tone = std::sin(2 * std::numbers::pi * (400 + 800 * t) * t);
    data[i] = static_cast<short>(12000 * beat + 8000 * tone);
  }
  ASSERT_TRUE(testing::WriteSamples(path, 22050, 1, data));
}

struct Locale {
  const char* name;
  const char* lang;
  const char* language;    // what setting.dat says afterwards
  const char* input_line;  // the first line on standard error, before the file's path
};

class FirstStartTest : public ::testing::TestWithParam<Locale> {
 protected:
  testing::TempFolder folder_;
};

TEST_P(FirstStartTest, MakesTheUsersFolderSpeaksTheLocaleAndLightsLamps) {
  const Locale& locale = GetParam();
  WriteMusic(folder_.Path() / "music.wav");
  const std::string command = "cd '" + folder_.Path().string() +
                              "' && env -u XDG_DATA_HOME -u LC_ALL -u LC_MESSAGES HOME='" +
                              (folder_.Path() / "home").string() + "' LANG=" + locale.lang +
                              " '" LUMIGLOW_BINARY
                              "' --headless --input music.wav --cycles 30"
                              " --trace trace.csv >/dev/null 2>stderr.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << ReadText(folder_.Path() / "stderr.txt");

  const fs::path data = folder_.Path() / "home/.local/share/lumiglow";
  for (const char* file : {"effect.sdu", "English.lng", "_spravka.rtf", "English_spravka.rtf",
                           "Music.patt", "setting.dat"})
    EXPECT_TRUE(fs::is_regular_file(data / file)) << file;
  const std::string settings = ReadText(data / "setting.dat");
  EXPECT_NE(settings.find(std::string("\r\nLanguage = ") + locale.language + "\r\n"),
            std::string::npos)
      << settings;
  // The line on the input; without an X display a line on the hotkeys may stand before it.
  const std::string input_line = std::string("lumiglow: ") + locale.input_line + " " +
                                 (folder_.Path() / "music.wav").string() + "\n";
  const std::string errors = ReadText(folder_.Path() / "stderr.txt");
  const std::size_t at = errors.find(input_line);
  ASSERT_NE(at, std::string::npos) << errors;
  EXPECT_TRUE(at == 0 || errors.find('\n') + 1 == at) << errors;

  // The first preset follows the music: lamps light while it plays.
  std::ifstream trace(folder_.Path() / "trace.csv");
  std::string row;
  std::getline(trace, row);
  int lit = 0;
  while (std::getline(trace, row)) {
    std::stringstream cells(row);
    std::string cell;
    for (int column = 0; std::getline(cells, cell, ','); ++column)
      if (column >= 4 && column < 22 && cell == "1") ++lit;
  }
  EXPECT_GT(lit, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FirstStartTest,
    ::testing::Values(Locale{"English", "en_US.UTF-8", "English", "playing the file"},
                      Locale{"Russian", "ru_RU.UTF-8", "", "играю файл"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow
