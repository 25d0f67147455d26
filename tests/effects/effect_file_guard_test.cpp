// What stands in place of an effect file is read only when it is a regular
// file of a sane size, never waited on; and the random choice reads the file
// again only when it changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "effect_test_support.h"
#include "effects/effect_file_io.h"

namespace lumiglow {
namespace {

using effects_test::EffectRig;
using testing::TempFolder;
namespace fs = std::filesystem;

const std::string kStep = "100000000000000000";
const std::string kFile = "\nNone\n000000000000000000\n\nA\n" + kStep + "\n\nB\n" + kStep +
                          "\n\nRandom\n000000000000000001\n";

struct NotAnEffectFile {
  const char* name;
  std::function<std::string(const TempFolder&)> make;  // the path to use
};

// Each must give the unreadable-file message at once: no open of a pipe that
// waits for a writer, no endless read of a device.
const NotAnEffectFile kNotEffectFiles[] = {
    {"named pipe",
     [](const TempFolder& f) {
       const std::string path = (f.Path() / "pipe.sdu").string();
       EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
       return path;
     }},
    {"link to a named pipe",
     [](const TempFolder& f) {
       const fs::path pipe = f.Path() / "pipe.sdu";
       EXPECT_EQ(mkfifo(pipe.c_str(), 0644), 0);
       fs::create_symlink(pipe, f.Path() / "link.sdu");
       return (f.Path() / "link.sdu").string();
     }},
    {"endless device", [](const TempFolder&) { return std::string("/dev/zero"); }},
    {"folder", [](const TempFolder& f) { return f.Path().string(); }},
    {"one byte over the limit",
     [](const TempFolder& f) {
       return f.Write("big.sdu", kFile + std::string(kMaxEffectFileBytes + 1 - kFile.size(), '\n'));
     }},
};

TEST(EffectFileGuardTest, WhatIsNotAnEffectFileGivesTheMessageAtOnce) {
  for (const NotAnEffectFile& c : kNotEffectFiles) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    EffectRig rig;
    rig.files.EffectFileName.Set(c.make(folder));
    rig.effects.LoadEffect("A");
    EXPECT_TRUE(rig.effects.EffectSteps().empty());
    EXPECT_EQ(rig.messages.shown.size(), 1u);
  }
}

TEST(EffectFileGuardTest, AFileAtTheLimitIsRead) {
  TempFolder folder;
  EffectRig rig;
  rig.files.EffectFileName.Set(
      folder.Write("full.sdu", kFile + std::string(kMaxEffectFileBytes - kFile.size(), '\n')));
  rig.effects.LoadEffect("A");
  EXPECT_EQ(rig.effects.EffectSteps(), std::vector<std::string>{kStep});
  EXPECT_TRUE(rig.messages.shown.empty());
}

class RandomReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.Write("effect.sdu", kFile);
    rig_.files.EffectFileName.Set(path_);
    rig_.effects.FillEffectBox();
    ASSERT_EQ(rig_.BoxItems().size(), 4u);
    rig_.Choose(3);  // the random entry
  }
  void RunCycles(int n) {
    for (int i = 0; i < n; ++i) rig_.engine.WorkerCycle();
  }

  TempFolder folder_;
  EffectRig rig_;
  std::string path_;
};

TEST_F(RandomReloadTest, TheKeptFileServesEveryDrawUntilItChanges) {
  const int reads = rig_.effects.FileReads();
  RunCycles(700);  // ten draws
  EXPECT_EQ(rig_.effects.FileReads(), reads);

  const std::string other = "000000000000000011";
  folder_.Write("effect.sdu", "\nNone\n0\n\nA\n" + other + "\n\nB\n" + other + "\n\nRandom\n1\n");
  RunCycles(70);
  EXPECT_EQ(rig_.effects.FileReads(), reads + 1);
  EXPECT_EQ(rig_.effects.EffectSteps(), std::vector<std::string>{other});
}

TEST_F(RandomReloadTest, APipeSwappedInWhileRunningNeverStopsTheCycles) {
  RunCycles(1);
  fs::remove(path_);
  ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
  RunCycles(141);  // returns: no draw waits for a writer
  EXPECT_GE(rig_.messages.shown.size(), 2u);
  EXPECT_TRUE(rig_.effects.EffectSteps().empty());
}

}  // namespace
}  // namespace lumiglow
