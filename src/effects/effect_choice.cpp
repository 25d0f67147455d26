/*
 * Stores the effect box's selection as EffectIndex, sets channel 0 to off, and returns the entry's
 * text as the effect name, or "None" when the last entry is selected.
 */
#include "effects/effect_choice.h"

#include "engine/engine.h"

namespace lumiglow {

std::string TakeEffectChoice(Engine& engine) {
  const Controls& controls = engine.Ui();
  const int index = controls.State(ctl::kEffectBox);
  engine.State().EffectIndex = static_cast<int8_t>(index);
  engine.SetChannel(0, 0);
  const bool last = index == controls.ItemCount(ctl::kEffectBox) - 1;
  return last ? std::string("None") : controls.Text(ctl::kEffectBox);
}

}  // namespace lumiglow
