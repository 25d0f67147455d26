// Choosing an entry of the effect box, the same from the window and the web
// remote: what happens before the effect file is read.
#pragma once

#include <string>

namespace lumiglow {

class Engine;

// Takes the box's entry as EffectIndex and darkens every channel; returns the
// effect to load, "None" for the last entry, which stands for no effect.
std::string TakeEffectChoice(Engine& engine);

}  // namespace lumiglow
