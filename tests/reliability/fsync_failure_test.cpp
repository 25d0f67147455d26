// Saves on a disk that loses writes: the program runs with a preloaded fsync
// that fails with EIO, and the settings file and the preset it saves on the
// way out must stay byte for byte as they were, each failure said in one line.
// The same run with fsync working shows that both files are saved at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "headless_process.h"
#include "program_run.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace lumiglow::reliability {
namespace {

namespace fs = std::filesystem;

// Not in the form a save writes, so any rewrite shows.
const std::string kOldSettings = "Preset=Music\r\nLanguage=English\r\nX_form=5\r\n";
const std::string kOldPreset = "Bright=11\r\n";

struct SavedFile {
  const char* name;
  const std::string& old_bytes;
  const char* saved_line;  // a line of the file as a save writes it
};

const SavedFile kSavedFiles[] = {
    {"setting.dat", kOldSettings, "X_form = 5"},
    {"Music.patt", kOldPreset, "Bright = 11"},
};

struct SyncCase {
  const char* name;
  const char* fail_fsync;  // LUMIGLOW_FAIL_FSYNC for the run; null leaves it unset
  bool saved;
};

const SyncCase kSyncCases[] = {
    {"fsync fails", "1", false},
    {"fsync works", nullptr, true},
};

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> LinesNaming(const std::string& text, const std::string& needle) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(needle) != std::string::npos) found.push_back(line);
  return found;
}

RunResult RunLive(const fs::path& data, const fs::path& home) {
  // Live, so that the run saves on the way out as a user's session does.
  return RunProgramAs(User{geteuid(), getegid()},
                      {"--input", "demo", "--cycles", "1", "--data-dir", data.string()}, home);
}

TEST(FsyncFailureTest, TheOldFilesStayAndEachFailedSaveIsSaid) {
  if (std::string_view(LUMIGLOW_SANITIZERS).find("address") != std::string_view::npos)
    GTEST_SKIP() << "the AddressSanitizer runtime must come first in LD_PRELOAD, before the "
                    "fsync stand-in";
  // The C locale, so that the reason reads as strerror gives it here.
  const testing::ScopedEnv locale("LC_ALL", "C");
  for (const SyncCase& c : kSyncCases) {
    SCOPED_TRACE(c.name);
    const testing::TempFolder home;
    const fs::path data = home.Path() / "data";
    // A first run fills the new data folder with what it ships, fsync untouched.
    const RunResult seeding = RunLive(data, home.Path());
    ASSERT_EQ(seeding.exit_code, 0) << seeding.errors;
    for (const SavedFile& file : kSavedFiles) Write(data / file.name, file.old_bytes);

    RunResult run;
    {
      const testing::ScopedEnv preload("LD_PRELOAD", LUMIGLOW_FAIL_FSYNC_SHIM);
      const testing::ScopedEnv fail("LUMIGLOW_FAIL_FSYNC", c.fail_fsync);
      run = RunLive(data, home.Path());
    }
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.errors;

    for (const SavedFile& file : kSavedFiles) {
      SCOPED_TRACE(file.name);
      const fs::path path = data / file.name;
      const std::string now = ReadWholeFile(path);
      const std::vector<std::string> lines = LinesNaming(run.errors, path.string());
      if (c.saved) {
        EXPECT_NE(now.find(file.saved_line), std::string::npos) << now;
        EXPECT_TRUE(lines.empty()) << run.errors;
      } else {
        EXPECT_EQ(now, file.old_bytes);
        EXPECT_EQ(lines, std::vector<std::string>{"Not saved: " + path.string() + ": " +
                                                  std::strerror(EIO)})
            << run.errors;
      }
    }
    for (const auto& entry : fs::directory_iterator(data))
      EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

}  // namespace
}  // namespace lumiglow::reliability
