/*
 * Wires the effect operations and the effect stage to one engine; Start sets the chosen effect
 * index, runs the effect start-up and then hooks the stage into the engine.
 */
#include "app/core/effects_startup.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"

namespace lumiglow {

EffectsStartup::EffectsStartup(Engine& engine, CurrentFiles& files, const UiTexts& texts,
                               UserMessages* messages)
    : engine_(engine),
      effects_(engine, files, texts, messages ? *messages : stderr_messages_),
      stage_(effects_) {}

void EffectsStartup::Start(std::optional<int> effect_index) {
  if (effect_index)
    engine_.State().EffectIndex = static_cast<int8_t>(std::clamp(*effect_index, 0, 127));
  effects_.StartUp();
  ConnectStage();
}

void EffectsStartup::ConnectStage() {
  EngineHooks hooks = engine_.Hooks();
  hooks.effect_stage = &stage_;
  engine_.SetHooks(hooks);
}

}  // namespace lumiglow
