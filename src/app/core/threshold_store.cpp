#include "app/core/threshold_store.h"

namespace lumiglow {

void ThresholdStore::LoadThresholds() {
  {
    std::lock_guard lock(mutex_);
    if (kept_) {
      for (int c = 1; c <= ctl::kChannelCount; ++c)
        controls_.SetState(ctl::ThresholdBar(c), (*kept_)[c - 1]);
      state_.ThresholdsLoaded = 1;
      return;
    }
  }
  file_.LoadThresholds();
}

void ThresholdStore::SaveThresholds() {
  if (!in_memory_) return file_.SaveThresholds();
  if (state_.LightMode != kModeManual) return;
  std::array<int, ctl::kChannelCount> bars{};
  for (int c = 1; c <= ctl::kChannelCount; ++c) bars[c - 1] = controls_.State(ctl::ThresholdBar(c));
  std::lock_guard lock(mutex_);
  kept_ = bars;
}

}  // namespace lumiglow
