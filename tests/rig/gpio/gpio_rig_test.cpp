// Relays on a real GPIO driver: the arm64 program drives seven lines of the
// virt machine's PL061 through the kernel's character device, and qemu logs
// every register write. Each cycle the seven lines must carry the trace's
// channels 1..7; at the exit they go low and the kernel has them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "rig_paths.h"
#include "rig_results.h"

namespace lumiglow::rig {
namespace {

// setting.dat's GPIO_LINES: channel k drives kLines[k - 1]; line 3 is the power key.
const std::vector<int> kLines = {0, 1, 2, 4, 5, 6, 7};

// The levels the program set in one go: the driver writes the data register
// at offset 1 << (line + 2) with value 1 << line or 0, one line after another
// in the order of the lines. Runs of anything else (the direction register
// while the lines are requested) are no such block.
std::vector<std::vector<int>> LineBlocks(const std::filesystem::path& log) {
  std::ifstream in(log);
  const std::regex write_line("pl061_write.*offset 0x([0-9a-f]+) value 0x([0-9a-f]+)");
  std::vector<std::vector<int>> blocks;
  std::vector<int> run;
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, write_line)) continue;
    const int offset = std::stoi(match[1], nullptr, 16);
    const int value = std::stoi(match[2], nullptr, 16);
    const size_t next = run.size();
    if (next < kLines.size() && offset == 1 << (kLines[next] + 2)) {
      run.push_back(value != 0 ? 1 : 0);
      if (run.size() == kLines.size()) {
        blocks.push_back(run);
        run.clear();
      }
    } else {
      run.clear();
    }
  }
  return blocks;
}

class RigGpio : public testing::Test {
 protected:
  void SetUp() override {
    if (auto reason = SkipReason(kOut, "gpio")) GTEST_SKIP() << *reason;
  }
};

TEST_F(RigGpio, TheLinesCarryTheTracesChannelsEveryCycle) {
  const std::vector<Channels> trace = ReadTraceChannels(kOut / "gpio" / "trace.csv");
  const std::vector<std::vector<int>> blocks = LineBlocks(kOut / "pl061.log");
  ASSERT_GE(trace.size(), 40u) << ReadText(kOut / "gpio" / "stderr.txt");
  // One block a cycle, and the exit's all-off after the last.
  ASSERT_EQ(blocks.size(), trace.size() + 1) << ReadText(kOut / "gpio" / "stderr.txt");
  int lit_cycles = 0;
  for (size_t cycle = 0; cycle < trace.size(); ++cycle) {
    std::vector<int> want;
    for (size_t k = 1; k <= kLines.size(); ++k) want.push_back(trace[cycle][k] != 0 ? 1 : 0);
    EXPECT_EQ(blocks[cycle], want) << "cycle " << cycle + 1;
    lit_cycles += std::count(want.begin(), want.end(), 1) > 0;
  }
  EXPECT_GT(lit_cycles, 5) << "the clip lit too few of the seven channels to tell anything";
  EXPECT_EQ(blocks.back(), std::vector<int>(kLines.size(), 0));
}

TEST_F(RigGpio, TheExitLeavesTheLinesReleased) {
  EXPECT_EQ(ReadText(kOut / "gpio" / "exit-status"), "0\n");
  EXPECT_NE(ReadText(kOut / "gpio" / "stderr.txt").find("GPIO output on 9030000.pl061"),
            std::string::npos)
      << ReadText(kOut / "gpio" / "stderr.txt");
  const std::string after = ReadText(kOut / "gpio" / "gpio-after.txt");
  EXPECT_NE(after.find("gpiochip0"), std::string::npos) << after;
  EXPECT_EQ(after.find("lumiglow"), std::string::npos) << after;
}

}  // namespace
}  // namespace lumiglow::rig
