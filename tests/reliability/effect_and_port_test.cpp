// The program started on a data folder whose effect file is not a file it can
// read in one go, or whose serial port is not plugged in: it neither hangs nor
// forgets the user's port.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "program_run.h"
#include "settings/pref_file.h"
#include "temp_folder.h"

namespace lumiglow::reliability {
namespace {

namespace fs = std::filesystem;

class DataFolder {
 public:
  const fs::path& Path() const { return folder_.Path(); }
  void Write(const std::string& name, const std::string& bytes) const {
    folder_.Write(name, bytes);
  }
  std::string Key(const std::string& file, const char* key) const {
    OpenPrefFile((Path() / file).string());
    std::string value = ReadPrefText(key, "<missing>");
    ClosePrefFile();
    return value;
  }
  // A short live run: only a live run saves on the way out.
  RunResult Run() const {
    return RunProgramAs({geteuid(), getegid()},
                        {"--input", "demo", "--cycles", "3", "--data-dir", Path().string()}, Path(),
                        std::chrono::seconds(20));
  }

 private:
  testing::TempFolder folder_;
};

struct EffectFileCase {
  const char* name;
  std::function<void(const DataFolder&)> build;
};

const EffectFileCase kEffectFileCases[] = {
    {"a named pipe", [](const DataFolder& d) { mkfifo((d.Path() / "effect.sdu").c_str(), 0644); }},
    {"an endless device named by the preset",
     [](const DataFolder& d) {
       d.Write("setting.dat", "Preset=Dev\r\n");
       d.Write("Dev.patt", "EFFECT FILE=/dev/zero\r\n");
     }},
    {"a file of 100 MB",
     [](const DataFolder& d) {
       d.Write("effect.sdu", "None\n0\n");
       fs::resize_file(d.Path() / "effect.sdu", 100u << 20);
     }},
};

TEST(EffectFileReliabilityTest, StartUpEndsWithTheUnreadableFileMessage) {
  for (const EffectFileCase& c : kEffectFileCases) {
    SCOPED_TRACE(c.name);
    DataFolder data;
    c.build(data);
    const RunResult run = data.Run();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.errors.find("(*.sdu)"), std::string::npos) << run.errors;
  }
}

struct PortCase {
  const char* name;
  std::string saved;     // the RS232 line's value
  std::string expected;  // after one run
};

const PortCase kPortCases[] = {
    {"an adapter that is not plugged in", "/dev/ttyUSB77", "/dev/ttyUSB77"},
    {"a port that is not a device", "/dev/null/ttyS9", "/dev/null/ttyS9"},
    {"no port", "", ""},
};

TEST(SerialPortReliabilityTest, TheSavedPortIsKeptWhenItIsNotThere) {
  for (const PortCase& c : kPortCases) {
    SCOPED_TRACE(c.name);
    DataFolder data;
    data.Write("setting.dat", "RS232 = " + c.saved + "\r\n");
    const RunResult run = data.Run();
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(data.Key("setting.dat", "RS232"), c.expected);
  }
}

}  // namespace
}  // namespace lumiglow::reliability
