/*
 * Tests FrameRelease, which holds each cycle's frame until its cycle time plus the set delay and
 * hands due frames out oldest first. It also tests the functions that turn configuration values
 * into a delay in milliseconds. Frames are numbered through their LptData, so each test can read
 * back which frames left and in what order. The cases cover the release boundary, a change of
 * delay while frames wait, the bound on frames held, and the clamping of both delay sources.
 */
#include "outputs/output_delay.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumiglow {
namespace {

using std::chrono::milliseconds;

// Every time in these tests is an offset from the clock's zero point, so frame n's cycle is simply
// 50 n ms after it.
const OutputClock::time_point kStart{};

// Frame n belongs to the cycle at n x 50 ms and carries n in the parallel-port data.
TimedFrame Cycle(int n) {
  TimedFrame timed;
  timed.cycle = kStart + milliseconds(50 * n);
  // n % 18 + 1 keeps the lit channel within 1..18, so neighbouring frames differ in their channel
  // states as well as their number.
  timed.frame.ChannelStates[n % 18 + 1] = 1;
  timed.frame.LptData = n;
  return timed;
}

// The frames released at `now`, by number.
std::vector<int> Released(FrameRelease& release, int now_ms) {
  std::vector<int> out;
  TimedFrame timed;
  while (release.TakeDue(kStart + milliseconds(now_ms), timed)) out.push_back(timed.frame.LptData);
  return out;
}

struct ReleaseCase {
  int delay_ms;
  int now_ms;
  std::vector<int> released;  // of frames 0..5 pushed
};

class FrameReleaseTable : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(FrameReleaseTable, ReleasesEachFrameItsDelayAfterItsCycleInOrder) {
  FrameRelease release;
  release.SetDelay(milliseconds(GetParam().delay_ms), kStart);
  for (int n = 0; n < 6; ++n) release.Push(Cycle(n));
  EXPECT_EQ(Released(release, GetParam().now_ms), GetParam().released);
}

// The boundary is inclusive. With 130 ms, frame 0 is held at 129 and released at 130, and at 230
// frames 0, 1 and 2 are due (130, 180, 230). With 5000 ms, frame 5 falls due at 5250, one
// millisecond after 5249.
INSTANTIATE_TEST_SUITE_P(Delays, FrameReleaseTable,
                         ::testing::Values(ReleaseCase{0, 0, {0}},
                                           ReleaseCase{0, 250, {0, 1, 2, 3, 4, 5}},
                                           ReleaseCase{130, 129, {}}, ReleaseCase{130, 130, {0}},
                                           ReleaseCase{130, 230, {0, 1, 2}},
                                           ReleaseCase{5000, 5249, {0, 1, 2, 3, 4}}));

TEST(FrameRelease, TellsWhenTheOldestFallsDue) {
  FrameRelease release;
  OutputClock::time_point due;
  EXPECT_FALSE(release.NextDue(due));
  release.SetDelay(milliseconds(200), kStart);
  release.Push(Cycle(2));
  ASSERT_TRUE(release.NextDue(due));
  // Frame 2's cycle is at 100 ms, so with 200 ms of delay it falls due at 300.
  EXPECT_EQ(due, kStart + milliseconds(300));
}

// A shorter delay skips the frames it makes due at once, but the newest of
// them; a longer one holds back without repeating anything.
TEST(FrameRelease, ChangingTheDelayKeepsTheOrderAndRepeatsNothing) {
  FrameRelease release;
  release.SetDelay(milliseconds(400), kStart);
  for (int n = 0; n < 8; ++n) release.Push(Cycle(n));
  EXPECT_EQ(Released(release, 420), (std::vector<int>{0}));
  // At 420 with 100 ms, frames 1 to 6 (cycles 50..300) are all due, and frame 7 (350 + 100 = 450)
  // is not. Only frame 6 comes out.
  release.SetDelay(milliseconds(100), kStart + milliseconds(420));
  EXPECT_EQ(Released(release, 420), (std::vector<int>{6}));
  // With 300 ms, frame 7 is due at 650, so nothing leaves at 420 and frame 7 alone leaves at 650.
  release.SetDelay(milliseconds(300), kStart + milliseconds(420));
  EXPECT_EQ(Released(release, 420), (std::vector<int>{}));
  EXPECT_EQ(Released(release, 650), (std::vector<int>{7}));
}

TEST(FrameRelease, MemoryStaysBoundedDroppingTheOldest) {
  FrameRelease release;
  release.SetDelay(milliseconds(kMaxOutputDelayMs), kStart);
  const int pushed = FrameRelease::kCapacity + 10;
  for (int n = 0; n < pushed; ++n) release.Push(Cycle(n));
  EXPECT_EQ(release.Waiting(), FrameRelease::kCapacity);
  EXPECT_EQ(release.Dropped(), 10);
  // Frame 10 is the oldest frame kept; its cycle is at 500 ms, so it is due at 500 plus the
  // longest delay.
  EXPECT_EQ(Released(release, 50 * 10 + kMaxOutputDelayMs).front(), 10);
}

// Five seconds of cycles fit without a drop.
TEST(FrameRelease, HoldsTheLongestDelayAtTwentyCyclesASecond) {
  EXPECT_GE(FrameRelease::kCapacity * kOutputDelayCycleMs, kMaxOutputDelayMs);
}

TEST(OutputDelay, MillisecondsComeFromOutDelayMsElseFromWholeCycles) {
  struct Case {
    std::optional<int64_t> delay_ms;
    int64_t cycles;
    int ms;
  };
  // Without a millisecond value, the cycles count 50 ms each after clamping to 0..20: 4 gives 200,
  // 99 gives 20 x 50 = 1000, and -3 gives 0. A millisecond value wins even when it is 0, and it is
  // held to 0..5000.
  const std::vector<Case> cases = {{std::nullopt, 0, 0},
                                   {std::nullopt, 4, 200},
                                   {std::nullopt, 99, 1000},
                                   {std::nullopt, -3, 0},
                                   {130, 4, 130},
                                   {0, 4, 0},
                                   {9000, 0, 5000},
                                   {-1, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(OutputDelayMs(c.delay_ms, c.cycles), c.ms)
        << c.delay_ms.value_or(-99) << " " << c.cycles;
}

TEST(OutputDelay, ClampHoldsTheCyclesInTheirRange) {
  const std::vector<std::pair<int64_t, int>> cases = {{-1, 0},  {0, 0},   {7, 7},
                                                      {20, 20}, {21, 20}, {int64_t{1} << 40, 20}};
  for (const auto& [read, held] : cases) EXPECT_EQ(ClampOutputDelay(read), held) << read;
}

}  // namespace
}  // namespace lumiglow
