// In step with the speaker: after calibrating on a rig whose loopback plays
// 600 ms late, the frame that first lights a channel for a click arrives when
// the click reaches the "microphone" (room.monitor), not when it is played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pulse_helpers.h"
#include "speaker_step_rig.h"

namespace lumiglow {
namespace {

constexpr int kLateMs = 600;
constexpr int kTrains = 4;  // eight clicks each; the median over them all

TEST(SpeakerStepRig, TheLampsLightWhenTheClickReachesTheMicrophone) {
  if (!testing::RunCommand("command -v pulseaudio >/dev/null").has_value()) {
    if (std::getenv("CI")) FAIL() << "pulseaudio is not installed";
    GTEST_SKIP() << "pulseaudio is not installed";
  }
  const testing::SpeakerStep step = testing::MeasureSpeakerStep(LUMIGLOW_BINARY, kLateMs, kTrains);
  ASSERT_TRUE(step.why.empty()) << step.why << "\n" << step.calibration;
  ASSERT_GT(step.output_delay_ms, 0) << step.calibration;
  const auto [low, high] = std::minmax_element(step.offsets_ms.begin(), step.offsets_ms.end());
  std::printf(
      "in step with the speaker (L = %d ms, OUT_DELAY_MS %d): median offset %+.1f ms over %zu of "
      "%d clicks, %+.1f..%+.1f; own latency %.0f ms as calibrated, %.1f ms live\n",
      kLateMs, step.output_delay_ms, step.median_ms, step.offsets_ms.size(), step.clicks, *low,
      *high, step.calibrated_own_ms, step.live_own_ms);
  // Nearly every click lights the lamps once: a click missed or a stray
  // lighting in the quiet would make the median a guess.
  EXPECT_GE(step.clicks, kTrains * 8 - 2);
  EXPECT_GE(static_cast<int>(step.offsets_ms.size()), step.clicks * 9 / 10);
  EXPECT_NEAR(step.median_ms, 0.0, 15.0) << step.calibration;
}

}  // namespace
}  // namespace lumiglow
