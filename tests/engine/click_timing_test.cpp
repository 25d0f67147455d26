/*
 * Tests the click-timing routines. ClickTrain builds a click train and records where each click
 * was placed, FindClicks recovers click times from samples, and MatchClicks pairs monitor and
 * microphone times into a SpeakerDelay. That result carries either the median lag or a reason for
 * refusing.
 */
#include "engine/click_timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumiglow {
namespace {

// The train itself, delayed by `lag_ms` and quieter, as a far microphone hears it.
std::vector<float> Heard(const std::vector<float>& train, double lag_ms, float gain) {
  // The leading silence is lag_ms * kClickRate / 1000 samples, truncated.
  std::vector<float> out(static_cast<std::size_t>(lag_ms * kClickRate / 1000), 0.0f);
  for (float s : train) out.push_back(s * gain);
  return out;
}

TEST(ClickTiming, FindsEveryClickOfTheTrainWhereItWasPut) {
  std::vector<double> played;
  const std::vector<float> train = ClickTrain(played);
  const std::vector<double> found = FindClicks(train);
  ASSERT_EQ(found.size(), played.size());
  for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], played[i], 0.1);
}

TEST(ClickTiming, TheMedianLagOfTheMatchedClicksIsTheSpeakerDelay) {
  std::vector<double> played;
  const std::vector<float> train = ClickTrain(played);
  // Lags run from none up to five seconds; the heard copy is at a tenth of the level, so detection
  // must not depend on loudness.
  for (const double lag : {0.0, 150.0, 610.0, 2000.0, 5000.0}) {
    const SpeakerDelay delay = MatchClicks(FindClicks(train), FindClicks(Heard(train, lag, 0.1f)));
    ASSERT_TRUE(delay.ok) << lag << ": " << delay.why;
    EXPECT_NEAR(delay.median_ms, lag, 0.1);
    EXPECT_EQ(delay.heard, static_cast<int>(played.size()));
  }
}

TEST(ClickTiming, NothingHeardOrDisagreementIsRefusedWithAReason) {
  const std::vector<double> monitor = {300, 750, 1360, 1880};
  struct Case {
    std::vector<double> microphone;
    const char* why;
  };
  // In the third case the lags are 200, 200, 204 and 200 ms, so one click is 4 ms away from the
  // others.
  const std::vector<Case> cases = {
      {{}, "the microphone heard none of the clicks"},
      {{500}, "the microphone heard only 1 of the 4 clicks in step"},
      {{500, 950, 1564, 2080}, "the clicks heard disagree by 4 ms"},
  };
  for (const Case& c : cases) {
    const SpeakerDelay delay = MatchClicks(monitor, c.microphone, 3);
    EXPECT_FALSE(delay.ok);
    EXPECT_EQ(delay.why, c.why);
  }
  // An empty monitor list is refused as well.
  EXPECT_FALSE(MatchClicks({}, {100}).ok);
}

}  // namespace
}  // namespace lumiglow
