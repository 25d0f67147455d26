/*
 * Applies the command line's start values to the controls and shared state, then resets bands,
 * channel and thresholds for a start; PrepareEngine runs both in that order and then asks for the
 * commands to be resent.
 */
#include "app/core/engine_startup.h"

#include <algorithm>

#include "engine/engine.h"

namespace lumiglow {

void ApplyStartValues(Engine& engine, const StartValues& values) {
  Controls& controls = engine.Ui();
  SharedState& state = engine.State();
  if (values.light_mode) {
    // Out-of-range modes are pinned to 0..5: 9 becomes 5 and -1 becomes 0, in both the state and
    // the mode box.
    const int mode = std::clamp(*values.light_mode, 0, 5);
    state.LightMode = static_cast<int8_t>(mode);
    controls.SetState(ctl::kModeBox, mode);
  }
  if (values.level) controls.SetState(ctl::kLevelBar, *values.level);
  if (values.agc) controls.SetState(ctl::kAgcBar, *values.agc);
  if (values.thresholds) {
    // Threshold bars are numbered from 1, so bar c takes array element c - 1.
    for (int c = 1; c <= 18; ++c)
      controls.SetState(ctl::ThresholdBar(c), (*values.thresholds)[c - 1]);
  }
  if (values.invert) controls.SetState(ctl::kInvertButton, 1);
  if (values.keyboard) controls.SetState(ctl::kKeyboardButton, 1);
}

void ResetEngineForStart(Engine& engine) {
  SharedState& state = engine.State();
  engine.ResetBands();
  engine.SetChannel(0, 0);
  const int mode = state.LightMode;
  if (mode == kModeNone || mode == kModeAuto || mode == kModeRandom) engine.ZeroThresholds();
  state.ThresholdsLoaded = 0;
}

void PrepareEngine(Engine& engine, const StartValues& values) {
  ApplyStartValues(engine, values);
  ResetEngineForStart(engine);
  engine.State().ResendCommands = 1;
}

}  // namespace lumiglow
