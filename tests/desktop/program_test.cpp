// The program itself on the desktop: one copy that comes forward, and no
// dialog that traps the start-up.
#include <signal.h>
#include <sys/stat.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop_fixture.h"
#include "integration/pulse_helpers.h"
#include "temp_folder.h"

namespace lumiglow::testing {
namespace {

namespace fs = std::filesystem;

// The visible top-level windows whose title is exactly `title`.
bool Visible(const std::string& title) {
  std::istringstream names(
      RunOnDesktop("xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null"));
  for (std::string name; std::getline(names, name);)
    if (name == title) return true;
  return false;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LUMIGLOW_REQUIRE_DESKTOP();
    chmod(runtime.Path().c_str(), 0700);
    data = data_parent.Folder() + "data";
  }
  std::map<std::string, std::string> Env() const {
    return {{"DISPLAY", Desktop()->Display()},
            {"XDG_RUNTIME_DIR", runtime.Path()},
            {"QT_QPA_PLATFORM", "xcb"},
            // A Russian session: the built-in texts, whatever the machine's locale.
            {"LANG", "ru_RU.UTF-8"},
            {"LC_ALL", "ru_RU.UTF-8"},
            {"LC_MESSAGES", "ru_RU.UTF-8"}};
  }
  std::unique_ptr<Subprocess> StartProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv{std::string(LUMIGLOW_BINARY)};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Subprocess>(argv, Env());
  }
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  TempFolder runtime, data_parent;
  std::string data;
};

TEST_F(ProgramTest, ASecondStartTouchesNothingAndBringsTheFirstCopysWindowForward) {
  fs::create_directories(data);
  fs::copy_file(LUMIGLOW_SOURCE_DIR "/assets/effect.sdu", data + "/effect.sdu");
  auto first = StartProgram({"--data-dir", data, "--input", "demo"});
  const std::string socket = runtime.Folder() + "Lumiglow.socket";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, std::chrono::seconds(10)));
  QTest::qWait(500);
  EXPECT_FALSE(Visible("Lumiglow"));  // in the tray, as it starts

  auto runtime_files = [&] {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(runtime.Path()))
      files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = runtime_files();
  EXPECT_EQ(std::count(before.begin(), before.end(), "Lumiglow.lock"), 1);
  const std::string fresh = data_parent.Folder() + "new-folder";
  auto second = StartProgram({"--data-dir", fresh, "--input", "demo"});
  EXPECT_EQ(second->Wait(std::chrono::seconds(10)), 0);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(runtime_files(), before);
  EXPECT_TRUE(WaitFor([] { return Visible("Lumiglow"); }, std::chrono::seconds(3)));

  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(std::chrono::seconds(10)), 0);
  EXPECT_NE(ReadText(data + "/setting.dat").find("X_form"), std::string::npos);
}

// With an unreadable effect file the message stands beside the window, not before it;
// SIGTERM while it is open still leaves through the close path, which saves.
TEST_F(ProgramTest, TheUnreadableEffectMessageTrapsNothing) {
  // The shipped effect file would be copied into a new folder: put one there
  // that is too large to be read (a lost file cannot be simulated as root).
  fs::create_directories(data);
  std::ofstream(data + "/effect.sdu", std::ios::binary) << std::string(5 << 20, '1');
  auto program = StartProgram({"--show", "--data-dir", data, "--input", "demo"});
  ASSERT_TRUE(WaitFor([] { return Visible("Lumiglow"); }, std::chrono::seconds(10)));
  EXPECT_TRUE(WaitFor([] { return Visible("Ошибка!"); }, std::chrono::seconds(5)));
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(std::chrono::seconds(10)), 0);
  const std::string saved = ReadText(data + "/setting.dat");
  EXPECT_NE(saved.find("X_form"), std::string::npos) << saved;
  EXPECT_NE(saved.find("RS232"), std::string::npos) << saved;
}

TEST_F(ProgramTest, EverySignalThatEndsASessionSaves) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy_file(LUMIGLOW_SOURCE_DIR "/assets/effect.sdu", data + "/effect.sdu");
    auto program = StartProgram({"--data-dir", data, "--input", "demo"});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(runtime.Folder() + "Lumiglow.socket"); },
                        std::chrono::seconds(10)));
    program->Signal(signal);
    EXPECT_EQ(program->Wait(std::chrono::seconds(10)), 0);
    EXPECT_NE(ReadText(data + "/setting.dat").find("RS232"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumiglow::testing
