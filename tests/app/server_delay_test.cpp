/*
 * Checks ServerDelayMs and ServerDelayLine. These take a sink's latency and port offset in
 * microseconds, subtract the program's own latency in milliseconds, and print the sum with its
 * parts.
 */
#include "app/core/server_delay.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumiglow {
namespace {

// The output's latency less the program's own, rounded to ms, never below 0.
TEST(ServerDelay, OutputLatencyPlusPortOffsetLessOwnLatency) {
  struct Case {
    int64_t latency_us, offset_us;
    int own_ms, ms;
  };
  // For example, 180000 + 60000 µs is 240 ms, minus 35 gives 205. 180400 rounds to 180 and 180600
  // to 181. 20000 less 35 ms goes below zero and gives 0. 9000000 is capped at 5000.
  const std::vector<Case> cases = {
      {180000, 0, 35, 145}, {180000, 60000, 35, 205}, {20000, 0, 35, 0},     {180400, 0, 0, 180},
      {180600, 0, 0, 181},  {150000, -200000, 35, 0}, {9000000, 0, 35, 5000}};
  for (const Case& c : cases)
    EXPECT_EQ(ServerDelayMs(SinkLatency{"bt", c.latency_us, c.offset_us}, c.own_ms), c.ms)
        << c.latency_us << " " << c.offset_us;
}

TEST(ServerDelay, TheLineShowsWhereTheValueComesFrom) {
  // The line shows each term in whole milliseconds and the result: 180 + 60 - 35 = 205.
  EXPECT_EQ(ServerDelayLine(SinkLatency{"bluez_sink.x", 180000, 60000}, 35),
            "bluez_sink.x: 180 + 60 - 35 = 205 ms");
}

}  // namespace
}  // namespace lumiglow
