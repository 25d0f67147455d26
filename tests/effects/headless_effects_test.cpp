// The program run headless in a folder holding the shipped effect file: the
// trace shows the effects, offline and live.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

#include "effect_test_support.h"
#include "temp_folder.h"
#include "wav_writer.h"

namespace lumiglow {
namespace {

using testing::ReadText;

using testing::TempFolder;

// One row of trace.csv, keeping only the two things these tests check: the total column and the 18
// channel columns.
struct TraceRow {
  double total = 0;
  std::string lamps;  // ch1..ch18 as "0"/"1"
};

// Skips the header, then splits each data row on commas. Column 3 becomes the total and columns 4
// through 21 are appended in order as the lamp string. For example, a row
// "7,350,0.2,0.25,1,0,0,..." gives total 0.25 and lamps "100...". The band columns from 22 on are
// ignored. A file that cannot be opened gives no rows.
std::vector<TraceRow> ReadTrace(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header: cycle,t_ms,input_level,total,ch1..ch18,band1..band18
  std::vector<TraceRow> rows;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string field;
    TraceRow row;
    for (int column = 0; std::getline(fields, field, ','); ++column) {
      if (column == 3) row.total = std::stod(field);
      if (column >= 4 && column < 22) row.lamps += field;
    }
    rows.push_back(row);
  }
  return rows;
}

// A 22050 Hz mono 16-bit WAV: `tone_s` seconds of 1 kHz, then `silence_s` of nothing.
void WriteToneThenSilence(const std::filesystem::path& path, double tone_s, double silence_s) {
  const int rate = 22050;
  // The sample count is truncated, so 1.0 s gives 22050 tone samples; the silence samples stay at
  // the zero the vector was filled with.
  const auto tone = static_cast<std::size_t>(tone_s * rate);
  std::vector<short> data(tone + static_cast<std::size_t>(silence_s * rate), 0);
  // The peak is half of full scale (about 16384), rounded to the nearest integer sample.
  for (std::size_t i = 0; i < tone; ++i)
    data[i] = static_cast<short>(
        std::lround(0.5 * 32767 * std::sin(2 * std::numbers::pi * 1000.0 * i / rate)));
  ASSERT_TRUE(testing::WriteSamples(path, rate, 1, data));
}

// Each test gets a fresh temporary folder; the program runs inside it, uses it as its data folder
// and leaves trace.csv, stdout.txt and stderr.txt there for the checks.
class EffectsStartupTest : public ::testing::Test {
 protected:
  // Runs the program in the folder; returns its exit status.
  int Run(const std::string& arguments) {
    // LUMIGLOW_BINARY is a string literal joined to its neighbours at compile time. Both paths are
    // single-quoted for the shell, and both output streams go to files so the tests can read them.
    const std::string command = "cd '" + folder_.Path().string() +
                                "' && '" LUMIGLOW_BINARY
                                "' --headless --data-dir . --trace trace.csv " +
                                arguments + " >stdout.txt 2>stderr.txt";
    // This is the raw status from std::system, so it is 0 only when the whole shell command
    // succeeded.
    return std::system(command.c_str());
  }
  void CopyShippedFile() {
    // copy_file throws if the target already exists, so this is called at most once per test.
    std::filesystem::copy_file(LUMIGLOW_SOURCE_DIR "/assets/effect.sdu",
                               folder_.Path() / "effect.sdu");
  }
  std::vector<TraceRow> Trace() const { return ReadTrace(folder_.Path() / "trace.csv"); }

  TempFolder folder_;
};

// "Running light": speed 1, one lamp from channel 1 to 18, two cycles each.
void ExpectRunningLight(const std::vector<TraceRow>& rows, std::size_t first, std::size_t count) {
  // Row i should light channel (i/2)%18 + 1. Rows 0 and 1 light ch1, rows 2 and 3 light ch2, and
  // row 36 is back at ch1.
  ASSERT_GE(rows.size(), first + count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string lamps(18, '0');
    lamps[(i / 2) % 18] = '1';
    EXPECT_EQ(rows[first + i].lamps, lamps) << "row " << first + i;
  }
}

TEST_F(EffectsStartupTest, OfflineModeZeroPlaysTheChosenEffectOverTheMusic) {
  CopyShippedFile();
  // Offline run of 40 cycles with no --input. Mode 0 must show effect 1 from the very first row.
  ASSERT_EQ(Run("--offline --cycles 40 --mode 0 --effect 1"), 0);
  ExpectRunningLight(Trace(), 0, 40);
  // Only what it listens to (no English.lng here: the built-in texts).
  EXPECT_EQ(ReadText(folder_.Path() / "stderr.txt"),
            "lumiglow: обсчитываю встроенную демонстрацию\n");
}

// The same effect in a live, sound-paced run of 12 cycles.
TEST_F(EffectsStartupTest, LiveModeZeroPlaysTheChosenEffect) {
  CopyShippedFile();
  ASSERT_EQ(Run("--cycles 12 --mode 0 --effect 1"), 0);
  ExpectRunningLight(Trace(), 0, 12);
}

TEST_F(EffectsStartupTest, AfterTheMusicStopsNineteenDarkCyclesThenTheEffect) {
  CopyShippedFile();
  WriteToneThenSilence(folder_.Path() / "tone.wav", 1.0, 3.0);
  // One second of tone, then three seconds of silence, in mode 3.
  ASSERT_EQ(Run("--offline --input tone.wav --mode 3 --effect 1"), 0);
  const std::vector<TraceRow> rows = Trace();
  std::size_t last_sound = 0;
  // The last row whose total reaches 0.1 is taken as the end of the music.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].total >= 0.1) last_sound = i;
  // Makes sure the tone actually registered before the silence is judged.
  ASSERT_GT(last_sound, 10u);
  for (std::size_t i = last_sound + 1; i <= last_sound + 19; ++i)
    EXPECT_EQ(rows.at(i).lamps, std::string(18, '0')) << "row " << i;
  // The effect is expected to start its pattern at ch1 on the 20th row after the last sound.
  ExpectRunningLight(rows, last_sound + 20, 20);
}

TEST_F(EffectsStartupTest, MissingEffectFileIsOneLineOnStandardError) {
  // No effect file is copied. The run still exits 0, and stderr must hold the file-not-read line
  // followed by the demo line.
  ASSERT_EQ(Run("--offline --cycles 5"), 0);
  EXPECT_EQ(ReadText(folder_.Path() / "stderr.txt"),
            "lumiglow: Ошибка! Файл (*.sdu) не прочитан\n"
            "lumiglow: обсчитываю встроенную демонстрацию\n");
}

}  // namespace
}  // namespace lumiglow
