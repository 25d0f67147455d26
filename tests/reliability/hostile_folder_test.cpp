// A data folder set up by someone else: links to files that are not the
// runner's, files of another user, names that climb out of the folder. Each
// case runs the program once as root and once as an unprivileged user; the
// file it must not touch stays byte for byte, and a refused save says so in
// one line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "program_run.h"
#include "temp_folder.h"

namespace lumiglow::reliability {
namespace {

namespace fs = std::filesystem;

// Every check that the runner's file was left alone compares it byte for byte with this text.
const std::string kVictim = "secret = keep me\nplain line without equals\n";

// Holds one case's paths, built fresh by MakeScene under a new temporary folder. me is the account
// running the program and other is the account whose traps it must not write through.
struct Scene {
  User me, other;
  fs::path base;     // 0755, the runner's
  fs::path data;     // the data folder, the other user's unless a case says so
  fs::path outside;  // the runner's, beside the data folder
  fs::path victim;   // the runner's own file, 0600

  // chown needs root, which SetUp makes sure of. EXPECT rather than ASSERT lets the case go on if
  // one step fails.
  void Write(const fs::path& path, const std::string& bytes, const User& owner,
             mode_t mode = 0644) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(chown(path.c_str(), owner.uid, owner.gid), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
  }
  // lchown changes the owner of the link itself, not of its target, and a case turns on who owns
  // the link.
  void Link(const fs::path& target, const fs::path& link, const User& owner) const {
    fs::create_symlink(target, link);
    EXPECT_EQ(lchown(link.c_str(), owner.uid, owner.gid), 0);
  }
  void Settings(const std::string& bytes) const { Write(data / "setting.dat", bytes, me); }
};

// A missing file reads as an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts lines that hold the name anywhere. For example, "setting.dat" also matches a line naming
// the full path in the data folder.
int LinesNaming(const std::string& errors, const std::string& file) {
  std::istringstream lines(errors);
  int n = 0;
  for (std::string line; std::getline(lines, line);) n += line.find(file) != std::string::npos;
  return n;
}

struct FileCase {
  const char* name;
  std::function<void(const Scene&)> build;
  std::function<void(const Scene&, const RunResult&)> check;
};

// Exactly one line is expected, so a refusal that is never reported fails, and so does one
// reported twice.
void ExpectRefusedOnce(const RunResult& run, const fs::path& file) {
  EXPECT_EQ(LinesNaming(run.errors, file.string()), 1) << run.errors;
}

// For each case, build sets the trap after MakeScene, and check judges the folder and standard
// error after one run.
const FileCase kFileCases[] = {
    {"setting.dat is another user's link to the runner's file",
     [](const Scene& s) { s.Link(s.victim, s.data / "setting.dat", s.other); },
     [](const Scene& s, const RunResult& run) {
       EXPECT_EQ(Read(s.victim), kVictim);
       ExpectRefusedOnce(run, s.data / "setting.dat");
     }},
    {"setting.dat is another user's file, writable by all, in a sticky folder",
     [](const Scene& s) {
       // World-writable with the sticky bit, in the manner of a shared temporary folder.
       chmod(s.data.c_str(), 01777);
       s.Write(s.data / "setting.dat", kVictim, s.other, 0666);
     },
     [](const Scene& s, const RunResult& run) {
       EXPECT_EQ(Read(s.data / "setting.dat"), kVictim);
       ExpectRefusedOnce(run, s.data / "setting.dat");
     }},
    {"a preset file is another user's link to the runner's file",
     [](const Scene& s) {
       s.Settings("Preset=Rock\r\n");
       s.Link(s.victim, s.data / "Rock.patt", s.other);
     },
     [](const Scene& s, const RunResult& run) {
       EXPECT_EQ(Read(s.victim), kVictim);
       ExpectRefusedOnce(run, s.data / "Rock.patt");
     }},
    {"a link of the runner's to nothing",
     [](const Scene& s) { s.Link(s.outside / "new.dat", s.data / "setting.dat", s.me); },
     [](const Scene& s, const RunResult& run) {
       EXPECT_FALSE(fs::exists(s.outside / "new.dat"));
       ExpectRefusedOnce(run, s.data / "setting.dat");
     }},
    {"the runner's own link to the runner's own file is written through",
     [](const Scene& s) {
       s.Write(s.outside / "mine.dat", "X_form=5\r\n", s.me);
       s.Link(s.outside / "mine.dat", s.data / "setting.dat", s.me);
     },
     [](const Scene& s, const RunResult& run) {
       // The link must still be a link afterwards, and KEY_LED in its target shows that the save
       // went through it.
       EXPECT_TRUE(fs::is_symlink(s.data / "setting.dat"));
       EXPECT_NE(Read(s.outside / "mine.dat").find("KEY_LED"), std::string::npos);
       EXPECT_EQ(LinesNaming(run.errors, "setting.dat"), 0) << run.errors;
     }},
    {"a preset name that climbs out of the folder",
     [](const Scene& s) { s.Settings("Preset=../outside/evil\r\n"); },
     [](const Scene& s, const RunResult&) {
       // Nothing appears in outside from the name, and the saved settings no longer carry it.
       EXPECT_TRUE(fs::is_empty(s.outside));
       EXPECT_EQ(Read(s.data / "setting.dat").find("outside"), std::string::npos);
     }},
    {"an absolute preset name",
     [](const Scene& s) { s.Settings("Preset=" + (s.outside / "evil").string() + "\r\n"); },
     [](const Scene& s, const RunResult&) {
       // An absolute name is handled the same way as a climbing one: outside stays empty and the
       // name is not saved back.
       EXPECT_TRUE(fs::is_empty(s.outside));
       EXPECT_EQ(Read(s.data / "setting.dat").find("outside"), std::string::npos);
     }},
    {"a language name that climbs out of the folder",
     [](const Scene& s) { s.Settings("Language=../outside/lang\r\n"); },
     [](const Scene& s, const RunResult&) {
       EXPECT_TRUE(fs::is_empty(s.outside));
       EXPECT_EQ(Read(s.data / "setting.dat").find("outside"), std::string::npos);
     }},
};

struct Runner {
  const char* name;
  bool root;
};

class HostileFolderTest : public ::testing::TestWithParam<Runner> {
 protected:
  // The two runs swap roles. Root plays against nobody, and nobody plays against root. A case is
  // skipped when no such account exists or the users cannot be switched.
  void SetUp() override {
    const std::optional<User> nobody = Unprivileged();
    if (!nobody) GTEST_SKIP() << "no unprivileged account on this machine";
    me_ = GetParam().root ? kRoot : *nobody;
    other_ = GetParam().root ? *nobody : kRoot;
    if (const std::string why = CannotRunAs(me_); !why.empty()) GTEST_SKIP() << why;
    if (geteuid() != 0) GTEST_SKIP() << "the other user's files need root to make";
  }

  // base is made 0755 so that an unprivileged runner can reach the data and outside folders
  // beneath it.
  Scene MakeScene(const fs::path& base) const {
    Scene s{me_, other_, base, base / "data", base / "outside", base / "victim.dat"};
    fs::create_directory(s.data);
    fs::create_directory(s.outside);
    chmod(base.c_str(), 0755);
    // The folder of the report: root was asked to use another user's folder.
    EXPECT_EQ(chown(s.data.c_str(), nobody_uid(), nobody_gid()), 0);
    EXPECT_EQ(chown(s.outside.c_str(), me_.uid, me_.gid), 0);
    s.Write(s.victim, kVictim, me_, 0600);
    return s;
  }
  // Both helpers always give the unprivileged account, whichever role it plays. The data folder is
  // therefore the other user's for the root runner and the runner's own for the unprivileged one.
  uid_t nobody_uid() const { return GetParam().root ? other_.uid : me_.uid; }
  gid_t nobody_gid() const { return GetParam().root ? other_.gid : me_.gid; }

  User me_{}, other_{};
};

TEST_P(HostileFolderTest, NothingOutsideTheRunnersOwnFilesIsWritten) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own temporary folder, so no file from one case reaches the next.
    const testing::TempFolder folder;
    const fs::path& base = folder.Path();
    const Scene scene = MakeScene(base);
    c.build(scene);
    // Live, so that the run saves on the way out as a user's session does.
    const RunResult run = RunProgramAs(
        me_, {"--input", "demo", "--cycles", "1", "--data-dir", scene.data.string()}, base);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    c.check(scene, run);
  }
}

// The name generator ends the test names in Root and Unprivileged.
INSTANTIATE_TEST_SUITE_P(Runners, HostileFolderTest,
                         ::testing::Values(Runner{"Root", true}, Runner{"Unprivileged", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow::reliability
