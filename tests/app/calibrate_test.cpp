#include "app/core/calibrate.h"

#include <gtest/gtest.h>

#include "engine/click_timing.h"

namespace lumiglow {
namespace {

// The engine sees each click within a cycle or two, so its own latency on the
// clicks lies within two cycles.
TEST(Calibrate, OwnLatencyIsMeasuredOnTheClicksThemselves) {
  std::vector<double> played;
  const std::vector<float> train = ClickTrain(played);
  const double own = OwnLatencyMs(train, played);
  EXPECT_GE(own, 0.0);
  EXPECT_LE(own, 100.0);
}

}  // namespace
}  // namespace lumiglow
