// The output latency the default delay starts from, asked of a real server:
// found through an output's monitor, and nothing for what is not a monitor.
#include "platform/audio/pulse_sink_latency.h"

#include <gtest/gtest.h>

#include "pulse_helpers.h"

namespace lumiglow {
namespace {

TEST(PulseSinkLatency, FoundThroughTheMonitorOfAnOutputOnly) {
  if (!testing::RunCommand("command -v pulseaudio >/dev/null")) {
    if (std::getenv("CI")) FAIL() << "pulseaudio is not installed";
    GTEST_SKIP() << "pulseaudio is not installed";
  }
  testing::PrivatePulseServer server(
      {"module-null-sink sink_name=spk", "module-null-source source_name=mic"});
  ASSERT_TRUE(server.Start());
  testing::ScopedEnv env("PULSE_SERVER", server.Address());

  const std::optional<SinkLatency> spk = QueryMonitoredSinkLatency("spk.monitor");
  ASSERT_TRUE(spk.has_value());
  EXPECT_EQ(spk->sink, "spk");
  EXPECT_GE(spk->latency_us, 0);
  EXPECT_EQ(spk->port_offset_us, 0);  // a null sink has no card port

  for (const char* not_a_monitor : {"mic", "spk", "absent.monitor"})
    EXPECT_FALSE(QueryMonitoredSinkLatency(not_a_monitor).has_value()) << not_a_monitor;
}

}  // namespace
}  // namespace lumiglow
