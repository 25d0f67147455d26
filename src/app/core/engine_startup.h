// The engine's part of the start-up sequence: the values the command line
// gives as a preset and the settings file would, and the resets that follow
// them.
#pragma once

#include <array>
#include <optional>

namespace lumiglow {

class Engine;

struct StartValues {
  // As if a preset had been loaded.
  std::optional<int> light_mode;
  std::optional<int> level;
  std::optional<int> agc;
  std::optional<int> effect;  // the entry of the effect box (0..127)
  // As if read from the settings file.
  std::optional<std::array<int, 18>> thresholds;
  bool invert = false;
  bool keyboard = false;  // the keyboard lamps on, as KEY_LED = 1 would
};

// The values of the settings file's kind (mode, level, gain period, thresholds,
// invert, keyboard lamps), after the control settings are read.
void ApplyStartValues(Engine& engine, const StartValues& values);

// ResetBands, SetChannel(0, 0), the thresholds zeroed in modes 0, 2 and 3
// (1, 4 and 5 keep the settings file's), ThresholdsLoaded cleared.
void ResetEngineForStart(Engine& engine);

// All of it for a test or benchmark that drives the engine itself: the
// values, the resets and ResendCommands.
void PrepareEngine(Engine& engine, const StartValues& values);

}  // namespace lumiglow
