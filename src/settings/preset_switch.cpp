/*
 * Runs the preset-change callback under one mutex, so changes never overlap.
 */
#include "settings/preset_switch.h"

namespace lumiglow {

void PresetSwitch::RunPresetChange() {
  std::lock_guard lock(mutex_);
  if (change_) change_();
}

}  // namespace lumiglow
