// The manual thresholds of every run. A live run keeps them in setting.dat; an
// offline render writes no file, so what it would have saved stays in memory
// and later loads give it back, as the file would have. Thresholds given on
// the command line hold for their run and are never written.
#pragma once

#include <array>
#include <mutex>
#include <optional>

#include "settings/settings_file.h"

namespace lumiglow {

class ThresholdStore : public ThresholdFile {
 public:
  ThresholdStore(Controls& controls, SharedState& state)
      : controls_(controls), state_(state), file_(controls, state) {}

  // From now on saves stay in memory (an offline render).
  void KeepInMemory() { in_memory_ = true; }
  // Thresholds the command line gives for one run: loads give them, and a
  // save writes nothing while the bars still show them; once the user moves a
  // bar, saves write the file again.
  void HoldForRun(const std::array<int, ctl::kChannelCount>& bars);

  void LoadThresholds() override;
  void SaveThresholds() override;

 private:
  Controls& controls_;
  SharedState& state_;
  SettingsThresholdFile file_;
  bool in_memory_ = false;  // set before the worker starts
  std::mutex mutex_;
  std::optional<std::array<int, ctl::kChannelCount>> kept_;
  bool run_hold_ = false;  // kept_ holds the command line's, not a render's saves
};

}  // namespace lumiglow
