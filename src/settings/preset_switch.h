// Runs every preset change, from whichever thread asks, one at a time: the
// preset hotkey's on the worker and a PresetBox choice on the user-interface
// thread never interleave their saves, loads and threshold steps.
#pragma once

#include <functional>
#include <mutex>

#include "engine/engine_hooks.h"

namespace lumiglow {

class PresetSwitch : public PresetChanger {
 public:
  // `change` compares PresetBox with PresetName and does the rest (ChangePreset).
  explicit PresetSwitch(std::function<void()> change) : change_(std::move(change)) {}

  // Either thread; returns when the change is complete.
  void RunPresetChange() override;

 private:
  std::function<void()> change_;
  std::mutex mutex_;
};

}  // namespace lumiglow
