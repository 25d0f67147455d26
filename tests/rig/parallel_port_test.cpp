// The parallel port through the real kernel: the program drives parport_pc
// through ppdev in the guest, and the emulator logs every register write.
// Data and control must carry the channel weights of the trace every cycle.
#include <gtest/gtest.h>

#include <vector>

#include "engine/lpt_weights.h"
#include "rig_paths.h"
#include "rig_results.h"

namespace lumiglow::rig {
namespace {

constexpr int kData = 0;
constexpr int kControl = 2;
// What the marker helper writes to the data lines just before the program starts.
const std::vector<int> kMarker = {0xa5, 0x5a, 0xc3, 0x3c};
// parport_pc keeps its interrupt-enable bit in the control register; the
// direction bit (0x20) must stay clear so the data lines are driven.
constexpr int kIrqEnable = 0x10;
constexpr int kReverse = 0x20;

struct Registers {
  int data = 0;
  int control = 0;
};

Registers Weighted(const Channels& channels) {
  Registers r{kLptDataRest, kLptControlRest};
  for (int c = 1; c <= 18; ++c) {
    if (channels[c] == 0) continue;
    r.data += LptWeightOf(c).data;
    r.control += LptWeightOf(c).control;
  }
  return r;
}

class RigParallelPort : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = SkipReason(kOut, "controller");
    if (skip_) return;
    trace_ = ReadTraceChannels(kOut / "controller" / "trace.csv");
    const std::vector<PortWrite> writes = ReadParallelLog(kOut / "parallel.log");
    // The program's writes start after the marker; opening the port writes
    // the control register alone, every cycle then writes data and control.
    size_t at = 0;
    for (size_t i = 0; i + kMarker.size() <= writes.size(); ++i) {
      bool match = true;
      for (size_t k = 0; k < kMarker.size(); ++k)
        match = match && writes[i + k].offset == kData && writes[i + k].value == kMarker[k];
      if (match) at = i + kMarker.size();
    }
    marker_found_ = at != 0;
    while (at < writes.size() && writes[at].offset == kControl) ++at;
    for (; at < writes.size(); ++at) {
      if (writes[at].offset == kData && at + 1 < writes.size() &&
          writes[at + 1].offset == kControl) {
        pairs_.push_back({writes[at].value, writes[at + 1].value});
        ++at;
      } else {
        strays_.push_back(writes[at]);
      }
    }
  }

  void SetUp() override {
    if (skip_) GTEST_SKIP() << *skip_;
  }

  static inline std::optional<std::string> skip_;
  static inline std::vector<Channels> trace_;
  static inline bool marker_found_ = false;
  static inline std::vector<Registers> pairs_;
  static inline std::vector<PortWrite> strays_;
};

TEST_F(RigParallelPort, DataAndControlCarryTheChannelWeightsEveryCycle) {
  ASSERT_TRUE(marker_found_) << "no marker in the emulator's log of port writes:\n"
                             << ReadText(kOut / "controller" / "marker.txt");
  ASSERT_FALSE(trace_.empty());
  // One pair per cycle, then the exit's.
  ASSERT_EQ(pairs_.size(), trace_.size() + 1);
  for (size_t i = 0; i < trace_.size(); ++i) {
    const Registers want = Weighted(trace_[i]);
    EXPECT_EQ(pairs_[i].data, want.data) << "cycle " << i + 1;
    EXPECT_EQ(pairs_[i].control & ~kIrqEnable, want.control) << "cycle " << i + 1;
    EXPECT_EQ(pairs_[i].control & kReverse, 0) << "cycle " << i + 1;
  }
  EXPECT_TRUE(strays_.empty()) << strays_.size() << " writes outside the data-control pairs";
}

TEST_F(RigParallelPort, ExitLeavesDataZeroAndControlEleven) {
  ASSERT_FALSE(pairs_.empty());
  EXPECT_EQ(pairs_.back().data, kLptDataRest);
  EXPECT_EQ(pairs_.back().control & ~kIrqEnable, kLptControlRest);
  EXPECT_TRUE(strays_.empty()) << "the port was written after the exit's values";
}

}  // namespace
}  // namespace lumiglow::rig
