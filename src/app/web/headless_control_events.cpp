#include "app/web/headless_control_events.h"

#include "app/headless/headless_startup.h"
#include "app/headless/keyboard_startup.h"
#include "outputs/keyboard_leds.h"

namespace lumiglow {

void RunHeadlessControlEvent(HeadlessSession& session, KeyboardStartup& keyboard, int number) {
  Engine& engine = session.engine;
  Controls& controls = engine.Ui();
  switch (number) {
    case ctl::kModeBox:
      engine.EnterLightMode();
      break;
    case ctl::kEffectBox: {
      const int index = controls.State(ctl::kEffectBox);
      engine.State().EffectIndex = static_cast<int8_t>(index);
      engine.SetChannel(0, 0);
      // The last entry stands for no effect.
      const bool last = index == controls.ItemCount(ctl::kEffectBox) - 1;
      if (EffectFileHooks* effects = session.context.effects)
        effects->LoadEffect(last ? std::string("None") : controls.Text(ctl::kEffectBox));
      break;
    }
    case ctl::kPresetBox:
      // One at a time with the preset hotkey's change on the worker.
      session.preset_changes.RunPresetChange();
      break;
    case ctl::kBrightBar:
    case ctl::kStepBar:
      engine.State().ResendCommands = 1;
      break;
    case ctl::kKeyboardButton:
      if (KeyboardLeds* leds = keyboard.Leds()) leds->OnKeyboardButton(controls.State(number));
      break;
    case ctl::kCentreButton:
      for (int c = 1; c <= ctl::kChannelCount; ++c) controls.SetState(ctl::ThresholdBar(c), 20);
      break;
    default:
      break;  // the worker reads the other controls every cycle
  }
}

}  // namespace lumiglow
