// The effects of every run: the effect operations with the face's messages
// (standard error unless the face has its own), the start-up step that fills
// the effect box and loads the chosen effect, and the effect stage connected
// to the worker cycle.
#pragma once

#include <optional>

#include "app/core/stderr_messages.h"
#include "effects/effect_stage.h"
#include "effects/effects.h"

namespace lumiglow {

class Engine;
struct CurrentFiles;
class UiTexts;

class EffectsStartup {
 public:
  // `messages` null: the messages go to standard error.
  EffectsStartup(Engine& engine, CurrentFiles& files, const UiTexts& texts,
                 UserMessages* messages = nullptr);
  EffectsStartup(const EffectsStartup&) = delete;
  EffectsStartup& operator=(const EffectsStartup&) = delete;

  // Start-up, after the preset: `effect_index` (0..127) stands for the preset's
  // effect entry when given. Then fills the box, selects EffectIndex, loads that
  // entry, and connects the effect stage. Call before the worker starts.
  void Start(std::optional<int> effect_index);
  // Only the effect stage, when the start-up sequence has run the effect step.
  void ConnectStage();

  Effects& Operations() { return effects_; }

 private:
  Engine& engine_;
  StderrMessages stderr_messages_;
  Effects effects_;
  EffectStage stage_;
};

}  // namespace lumiglow
