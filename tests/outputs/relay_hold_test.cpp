/*
 * Tests RelayHold, which sits between a cycle's ChannelFrame and the devices. It keeps a channel
 * that just changed in its new state for a set minimum, and recomputes the parallel-port data and
 * control values from the channels it keeps. Without a minimum, frames pass unchanged, and the
 * minimum is clamped to one minute.
 */
#include "outputs/relay_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumiglow {
namespace {

using std::chrono::milliseconds;

// Channel 1 and a parallel-port channel (5: data bit 1) switched every 50 ms
// by the engine; what the devices get with each minimum.
TEST(RelayHold, AChangedChannelKeepsItsStateForTheMinimum) {
  struct Case {
    int minimum_ms;
    std::string engine, want;  // one character a cycle of 50 ms: 1 lit, 0 dark
  };
  // Trace for 100 ms on 0101010101: the channel turns on at 50 and is held through 100. It turns
  // off at 200, 150 ms after that change, and is held through 250. It turns on again at 350 and is
  // held at 400, giving 0111000111. A 50 ms minimum equals the cycle and changes nothing.
  const Case cases[] = {
      {0, "0110100111", "0110100111"},    {50, "0110100111", "0110100111"},
      {100, "0101010101", "0111000111"},  {100, "0110100111", "0110000111"},
      {200, "1010101010", "1111100000"},  {200, "1000000000", "1111000000"},
      {1000, "0000011111", "0000011111"},
  };
  for (const Case& c : cases) {
    RelayHold hold;
    hold.SetMinimum(milliseconds(c.minimum_ms));
    RelayHold::TimePoint now{std::chrono::hours(1)};
    std::string got;
    for (char state : c.engine) {
      ChannelFrame frame;
      frame.ChannelStates[1] = state - '0';
      frame.ChannelStates[5] = state - '0';
      // Channel 5 lights data bit 1, so the held channel must show up as 2 above the rest value.
      frame.LptData = kLptDataRest + (state == '1' ? 2 : 0);
      const ChannelFrame out = hold.Apply(frame, now);
      got += static_cast<char>('0' + out.ChannelStates[1]);
      EXPECT_EQ(out.ChannelStates[5], out.ChannelStates[1]);
      EXPECT_EQ(out.LptData, kLptDataRest + (out.ChannelStates[5] ? 2 : 0));
      EXPECT_EQ(out.LptControl, kLptControlRest);
      now += milliseconds(50);
    }
    EXPECT_EQ(got, c.want) << c.minimum_ms << " ms, " << c.engine;
  }
}

TEST(RelayHold, WithoutAMinimumEveryFrameIsPassedAsItCame) {
  RelayHold hold;
  RelayHold::TimePoint now{};
  for (int cycle = 0; cycle < 40; ++cycle) {
    ChannelFrame frame;
    for (int c = 0; c <= 18; ++c) frame.ChannelStates[c] = (cycle * 7 + c * 3) % 5 == 0;
    // These values match no channel states, which shows the frame is returned as it came, not
    // rebuilt, when there is no minimum.
    frame.LptData = cycle;  // whatever the engine made
    frame.LptControl = -cycle;
    EXPECT_EQ(hold.Apply(frame, now), frame);
  }
}

TEST(RelayHold, ControlLinesFollowTheChannelsKept) {
  RelayHold hold;
  hold.SetMinimum(milliseconds(500));
  RelayHold::TimePoint now{};
  ChannelFrame lit;
  lit.ChannelStates[12] = 1;
  lit.ChannelStates[14] = 1;
  // Channels 12 and 14 on give 11 - 1 + 4 = 14.
  lit.LptControl = kLptControlRest - 1 + 4;
  EXPECT_EQ(hold.Apply(lit, now), lit);
  const ChannelFrame dark;
  EXPECT_EQ(hold.Apply(dark, now + milliseconds(100)), lit);
  // The channels are held 100 ms in and released exactly at the 500 ms minimum.
  EXPECT_EQ(hold.Apply(dark, now + milliseconds(500)), dark);
}

TEST(RelayHold, TheKeyIsHeldToAMinute) {
  const std::pair<int64_t, int> cases[] = {
      {-5, 0}, {0, 0}, {250, 250}, {60000, 60000}, {999999, 60000}};
  for (const auto& [read, want] : cases) EXPECT_EQ(ClampRelayMinMs(read), want) << read;
}

}  // namespace
}  // namespace lumiglow
