// The program without a window: start-up reads the files, leaving saves them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

#include "settings/pref_file.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Starts the program with an English locale and HOME in the current folder;
// with `output` set its standard output comes through that pipe.
pid_t Start(std::vector<std::string> args, int* output = nullptr) {
  args.insert(args.begin(), {LUMIGLOW_BINARY, "--headless"});
  int pipe_ends[2] = {-1, -1};
  if (output && pipe(pipe_ends) != 0) return -1;
  const std::string home = fs::current_path() / "home";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    const int out = output ? pipe_ends[1] : open("/dev/null", O_WRONLY);
    dup2(out, STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (output) {
    close(pipe_ends[1]);
    *output = pipe_ends[0];
  }
  return pid;
}

// Reads until the program has written `lines` lines; false at the end of its output.
bool ReadLines(int fd, int lines) {
  char c;
  while (lines > 0) {
    if (read(fd, &c, 1) != 1) return false;
    lines -= c == '\n';
  }
  return true;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& args) {
  return Wait(Start(args));
}

std::string Key(const fs::path& file, const char* key) {
  OpenPrefFile(file.string());
  std::string value = ReadPrefText(key, "<missing>");
  ClosePrefFile();
  return value;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().string()] = *ReadFile(entry.path());
  return files;
}

TEST(HeadlessFilesTest, FreshDataFolderIsCreatedSeededAndTheClosePathWritesIt) {
  TempFolder folder{TempFolder::kEnter};
  ASSERT_EQ(RunProgram({"--input", "demo", "--cycles", "3", "--level", "20", "--data-dir", "a/b"}),
            0);
  // The first preset is chosen in the seeded setting.dat; the close path adds the rest.
  std::string expected = "Preset = Music\r\n";
  for (int pin = 1; pin <= 18; ++pin) expected += "OUT" + std::to_string(pin) + " = 0\r\n";
  expected +=
      "KEY_LED = 0\r\nLPT_LED = 0\r\nX_form = 0\r\nY_form = 0\r\nLanguage = English\r\n"
      "Invert = 0\r\nRS232 = \r\n";
  EXPECT_EQ(ReadFile("a/b/setting.dat"), expected);
  EXPECT_EQ(Key("a/b/Music.patt", "Level"), "35");  // --level held for that run only
  EXPECT_EQ(Key("a/b/Music.patt", "EFFECT CMU"), "2");
  EXPECT_TRUE(fs::exists("a/b/effect.sdu"));
  EXPECT_FALSE(fs::exists("home"));
}

TEST(HeadlessFilesTest, StartUpReadsTheFilesAndTheCommandLineHoldsForOneRun) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("setting.dat",
            "X_form=70\r\nY_form=80\r\nPreset=Rock\r\nLanguage=English\r\nRS232=COM4\r\n"
            "OUT1=3\r\nKEY_LED=1\r\nInvert=1\r\n");
  WriteFile("Rock.patt", "Level=50\r\nARU=20\r\nEFFECT CMU=2\r\nEFFECT FILE=rock.sdu\r\n");
  WriteFile("English.lng", "[MainWin]\r\nac7=Exit\r\n");
  ASSERT_EQ(RunProgram({"--input", "demo", "--cycles", "2", "--mode", "1", "--agc", "9",
                        "--thresholds", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
                        "--data-dir", folder.Path().string()}),
            0);
  const fs::path settings = "setting.dat";
  EXPECT_EQ(Key(settings, "X_form"), "70");  // as read: there is no window to move
  // The scan finds no port named COM4, so the box keeps its empty first entry,
  // and closing stores what the box shows, as the window does.
  EXPECT_EQ(Key(settings, "RS232"), "");
  EXPECT_EQ(Key(settings, "Preset"), "Rock");
  EXPECT_EQ(Key(settings, "Language"), "English");
  EXPECT_EQ(Key(settings, "OUT1"), "3");
  EXPECT_EQ(Key(settings, "KEY_LED"), "1");
  EXPECT_EQ(Key(settings, "Invert"), "1");
  // The command line's mode, gain period and thresholds were that run's only.
  EXPECT_EQ(Key(settings, "fr7"), "<missing>");
  EXPECT_EQ(Key("Rock.patt", "Level"), "50");
  EXPECT_EQ(Key("Rock.patt", "ARU"), "20");
  EXPECT_EQ(Key("Rock.patt", "EFFECT CMU"), "2");
  EXPECT_EQ(Key("Rock.patt", "EFFECT FILE"), "rock.sdu");
  EXPECT_FALSE(fs::exists("Music.patt"));  // the user had chosen already
}

// Every option that sets a control acts for its run only: after a first start
// has written the folder, a live run given all of them leaves every file as it was.
TEST(HeadlessFilesTest, OptionsThatSetControlsLeaveNoTrace) {
  TempFolder folder{TempFolder::kEnter};
  ASSERT_EQ(RunProgram({"--input", "demo", "--cycles", "2", "--data-dir", "data"}), 0);
  const auto before = Snapshot("data");
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--mode", "0", "--invert", "--effect", "1"},
        std::vector<std::string>{"--mode", "1", "--level", "3", "--agc", "2", "--keyboard",
                                 "--thresholds", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"}}) {
    std::vector<std::string> args = {"--input", "demo", "--cycles", "3", "--data-dir", "data"};
    args.insert(args.end(), flags.begin(), flags.end());
    ASSERT_EQ(RunProgram(args), 0) << flags[1];
    EXPECT_EQ(Snapshot("data"), before) << flags[1];
  }
}

// A render analyses a file: whatever it reads, sets or is told, the data folder
// stays byte for byte as it was, and only the trace is written.
TEST(HeadlessFilesTest, AnOfflineRenderLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"manual thresholds", {"--mode", "1", "--thresholds",
                             "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"}},
      {"overrides", {"--level", "3", "--agc", "2", "--invert", "--effect", "2"}},
      {"no cycle", {"--cycles", "0"}},
  };
  for (const Case& c : cases) {
    TempFolder folder{TempFolder::kEnter};
    fs::create_directories("data");
    WriteFile("data/setting.dat", "Preset=Rock\r\nOUT1=3\r\nfr1=30\r\n");
    WriteFile("data/Rock.patt", "Level=50\r\nARU=20\r\nEFFECT CMU=2\r\n");
    fs::copy_file(LUMIGLOW_SOURCE_DIR "/assets/effect.sdu", "data/effect.sdu");
    fs::copy_file(LUMIGLOW_SOURCE_DIR "/assets/English.lng", "data/English.lng");
    const auto before = Snapshot("data");
    std::vector<std::string> args = {"--offline", "--input", "demo", "--trace", "t.csv",
                                     "--data-dir", "data"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(RunProgram(args), 0) << c.name;
    EXPECT_EQ(Snapshot("data"), before) << c.name;
    EXPECT_TRUE(fs::exists("t.csv")) << c.name;
    EXPECT_FALSE(fs::exists("home")) << c.name;
  }
}

// A render in a fresh home creates nothing: it reads what a new folder would get.
TEST(HeadlessFilesTest, AnOfflineRenderWithoutADataFolderCreatesNone) {
  TempFolder folder{TempFolder::kEnter};
  ASSERT_EQ(RunProgram({"--offline", "--cycles", "2", "--trace", "t.csv"}), 0);
  EXPECT_FALSE(fs::exists("home"));
  EXPECT_TRUE(fs::exists("t.csv"));
}

// No cycle ran, so the worker never copied the level: the preset must keep its own.
TEST(HeadlessFilesTest, RunWithoutCyclesKeepsThePresetsLevel) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("setting.dat", "Preset=Rock\r\n");
  WriteFile("Rock.patt", "Level=50\r\nARU=20\r\n");
  ASSERT_EQ(RunProgram({"--input", "demo", "--cycles", "0", "--data-dir", "."}), 0);
  EXPECT_EQ(Key("Rock.patt", "Level"), "50");
  EXPECT_EQ(Key("Rock.patt", "ARU"), "20");
  // A first start with an English locale; the shipped English.lng was copied in.
  EXPECT_EQ(Key("setting.dat", "Language"), "English");
}

TEST(HeadlessFilesTest, WithoutDataDirTheUsersFolderIsUsed) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("setting.dat", "Preset=Zed\r\n");
  ASSERT_EQ(RunProgram({"--input", "demo", "--cycles", "1"}), 0);
  const fs::path user = "home/.local/share/lumiglow";
  EXPECT_EQ(Key(user / "setting.dat", "Preset"), "Music");
  EXPECT_TRUE(fs::exists(user / "English.lng"));
  EXPECT_EQ(ReadFile("setting.dat"), "Preset=Zed\r\n");  // the current folder is left alone
  EXPECT_FALSE(fs::exists("Music.patt"));
}

TEST(HeadlessFilesTest, TerminationSignalLeavesThroughTheClosePath) {
  TempFolder folder{TempFolder::kEnter};
  int output = -1;
  const pid_t pid = Start({"--input", "demo", "--data-dir", folder.Path().string()}, &output);
  ASSERT_TRUE(ReadLines(output, 3));  // running: three cycles shown
  EXPECT_EQ(Key("setting.dat", "RS232"), "<missing>");  // seeded, not saved yet
  kill(pid, SIGTERM);
  while (ReadLines(output, 1)) {
  }
  close(output);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Key("setting.dat", "RS232"), "");
  EXPECT_EQ(Key("Music.patt", "Level"), "35");
}

TEST(HeadlessFilesTest, DataFolderThatCannotBeMadeIsAnError) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("plain", "");
  EXPECT_EQ(RunProgram({"--input", "demo", "--cycles", "1", "--data-dir", "plain/sub"}), 2);
}

}  // namespace
}  // namespace lumiglow
