// The headless command line as a person or a script uses it: the real program,
// a real sound file, the trace it writes and the exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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

namespace fs = std::filesystem;

struct ProgramRun {
  int exit_code;
  std::string stderr_text;
};

ProgramRun RunProgram(const std::string& arguments, const fs::path& dir) {
  const fs::path err = dir / "stderr.txt";
  // A home of its own: the user's data folder must not be the developer's.
  const std::string command = "cd '" + dir.string() + "' && env -u XDG_DATA_HOME HOME='" +
                              (dir / "home").string() + "' '" LUMIGLOW_BINARY "' " + arguments +
                              " >/dev/null 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

std::vector<std::vector<std::string>> ReadCsv(const fs::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream cells_in(line);
    for (std::string cell; std::getline(cells_in, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The share of lamp-cycles lit in a trace (channels 1..18 of every row).
double LitShare(const fs::path& trace) {
  const auto rows = ReadCsv(trace);
  int lit = 0, all = 0;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (int c = 1; c <= 18; ++c) {
      lit += rows[r].at(3 + c) != "0";
      ++all;
    }
  }
  return all ? static_cast<double>(lit) / all : 0.0;
}

class HeadlessCliTest : public ::testing::Test {
 protected:
  // A stereo 44.1 kHz WAV of `seconds` of a 1 kHz tone: mixed down and resampled on reading.
  void WriteTone(const std::string& name, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<short> data(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
      const double s = 0.8 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0);
      data[2 * i] = data[2 * i + 1] = static_cast<short>(s * 32767);
    }
    ASSERT_TRUE(testing::WriteSamples(folder_.Path() / name, 44100, 2, data));
  }

  testing::TempFolder folder_;
};

TEST_F(HeadlessCliTest, OfflineRenderWritesOneTraceRowPerCycle) {
  WriteTone("tone.wav", 1.0);
  const ProgramRun run =
      RunProgram("--headless --input tone.wav --offline --trace out.csv --mode 1", folder_.Path());
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto rows = ReadCsv(folder_.Path() / "out.csv");
  ASSERT_EQ(rows.size(), 21u);  // the header and 20 cycles: 20 x 1102.5 = 22050 samples
  ASSERT_EQ(rows[0].size(), 4u + 18 + 18);
  EXPECT_EQ(rows[0][0], "cycle");
  EXPECT_EQ(rows[0][4], "ch1");
  EXPECT_EQ(rows[0][22], "band1");
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[1][1], "50");
  EXPECT_EQ(rows[20][1], "1000");
  // A 1 kHz tone: 1000 / 5.38 = element 186, band 10; its level is 0.8 of full scale.
  const auto& last = rows[20];
  EXPECT_NEAR(std::stod(last[2]), 0.8 * 32768, 200);
  int loudest = 0;
  for (int b = 0; b < 18; ++b)
    if (std::stod(last[22 + b]) > std::stod(last[22 + loudest])) loudest = b;
  EXPECT_EQ(loudest, 10);
}

TEST_F(HeadlessCliTest, CyclesOptionStopsEarly) {
  const ProgramRun run =
      RunProgram("--headless --input demo --offline --cycles 7 --trace t.csv", folder_.Path());
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(ReadCsv(folder_.Path() / "t.csv").size(), 8u);
}

TEST_F(HeadlessCliTest, BadInputEndsWithOneLineAndCodeTwo) {
  std::ofstream(folder_.Path() / "noise.wav") << "this is not a sound file";
  for (const std::string args : {"--headless --input missing.wav --offline",
                                 "--headless --input noise.wav --offline",
                                 "--headless --input demo --offline --level loud",
                                 "--headless --input demo --offline --trace /nonexistent/dir/t.csv"}) {
    const ProgramRun run = RunProgram(args, folder_.Path());
    EXPECT_EQ(run.exit_code, 2) << args;
    EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1) << run.stderr_text;
  }
}

TEST_F(HeadlessCliTest, InvertLightsEveryChannelInSilence) {
  const ProgramRun run = RunProgram(
      "--headless --input demo --offline --cycles 1 --trace t.csv --invert", folder_.Path());
  ASSERT_EQ(run.exit_code, 0);
  const auto rows = ReadCsv(folder_.Path() / "t.csv");
  for (int c = 0; c < 18; ++c) EXPECT_EQ(rows[1][4 + c], "1");
}

// A new user's first steps: the first render of the demo in a fresh home lights
// lamps, and after a first start the manual mode does not light them all.
TEST_F(HeadlessCliTest, FirstStepsLightLampsThatFollowTheMusic) {
  const fs::path dir = folder_.Path();
  ASSERT_EQ(RunProgram("--headless --offline --cycles 200 --trace fresh.csv", dir).exit_code, 0);
  EXPECT_GT(LitShare(dir / "fresh.csv"), 0.05);
  EXPECT_FALSE(fs::exists(dir / "home"));  // and it made no data folder

  ASSERT_EQ(RunProgram("--headless --input demo --cycles 2", dir).exit_code, 0);
  ASSERT_EQ(RunProgram("--headless --offline --mode 1 --cycles 200 --trace manual.csv", dir)
                .exit_code,
            0);
  const double manual = LitShare(dir / "manual.csv");
  EXPECT_GT(manual, 0.0);
  EXPECT_LT(manual, 0.5);
}

// One live run per data folder: a second says which process holds it and ends
// with code 1, writing nothing; a render of the same folder is never held up.
TEST_F(HeadlessCliTest, ASecondLiveRunOnAFolderInUseEndsAndChangesNothing) {
  const fs::path dir = folder_.Path();
  const fs::path data = dir / "data";
  ASSERT_EQ(RunProgram("--headless --input demo --cycles 1 --data-dir data", dir).exit_code, 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    execl(LUMIGLOW_BINARY, LUMIGLOW_BINARY, "--headless", "--input", "demo", "--data-dir",
          data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The first run holds the folder once its start-up has made it its own.
  for (int i = 0; i < 100 && !fs::exists(data / ".lumiglow.lock"); ++i) usleep(20000);
  usleep(300000);
  const std::string settings_before = testing::ReadText(data / "setting.dat");
  const ProgramRun second =
      RunProgram("--headless --input demo --cycles 3 --level 9 --data-dir data", dir);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.stderr_text.find("in use by process " + std::to_string(first)),
            std::string::npos)
      << second.stderr_text;
  EXPECT_EQ(testing::ReadText(data / "setting.dat"), settings_before);
  EXPECT_EQ(RunProgram("--headless --offline --cycles 3 --data-dir data --trace t.csv", dir)
                .exit_code,
            0);
  kill(first, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace lumiglow
