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

void ThresholdStore::HoldForRun(const std::array<int, ctl::kChannelCount>& bars) {
  std::lock_guard lock(mutex_);
  kept_ = bars;
  run_hold_ = true;
}

void ThresholdStore::SaveThresholds() {
  std::array<int, ctl::kChannelCount> bars{};
  for (int c = 1; c <= ctl::kChannelCount; ++c) bars[c - 1] = controls_.State(ctl::ThresholdBar(c));
  {
    std::lock_guard lock(mutex_);
    if (run_hold_) {
      if (bars == *kept_) return;  // still the command line's: not the user's to keep
      // The user moved them: from now on they are the user's, in the file.
      run_hold_ = false;
      kept_.reset();
    }
  }
  if (!in_memory_) return file_.SaveThresholds();
  if (state_.LightMode != kModeManual) return;
  std::lock_guard lock(mutex_);
  kept_ = bars;
}

}  // namespace lumiglow
