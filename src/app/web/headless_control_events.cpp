/*
 * Turns a changed control number into the side effect the window would run for it, on a session
 * that has no window. Only controls with work outside the worker's per-cycle reading are handled;
 * every other number falls to the default and does nothing.
 */
#include "app/web/headless_control_events.h"

#include "app/headless/device_startup.h"
#include "app/headless/headless_startup.h"
#include "app/headless/keyboard_startup.h"
#include "app/headless/source_chooser.h"
#include "effects/effect_choice.h"
#include "outputs/keyboard_leds.h"
#include "outputs/serial_link.h"

namespace lumiglow {

void RunHeadlessControlEvent(HeadlessSession& session, const HeadlessControlParts& parts,
                             int number) {
  Engine& engine = session.engine;
  Controls& controls = engine.Ui();
  switch (number) {
    case ctl::kModeBox:
      engine.EnterLightMode();
      break;
    case ctl::kEffectBox: {
      const std::string effect = TakeEffectChoice(engine);
      // The choice is taken from the engine even when the session has no effect hooks; it is only
      // loaded when it has them.
      if (EffectFileHooks* effects = session.context.effects) effects->LoadEffect(effect);
      break;
    }
    case ctl::kPresetBox:
      // One at a time with the preset hotkey's change on the worker.
      session.preset_changes.RunPresetChange();
      break;
    case ctl::kBrightBar:
    case ctl::kStepBar:
      // Either bar only raises this flag for the engine to resend its commands.
      engine.State().ResendCommands = 1;
      break;
    case ctl::kKeyboardButton:
      // The button's new state is passed on, and only when a keyboard output exists.
      if (KeyboardLeds* leds = parts.keyboard.Leds()) leds->OnKeyboardButton(controls.State(number));
      break;
    case ctl::kCentreButton:
      // Every channel's threshold bar, 1 through kChannelCount, is set to 20.
      for (int c = 1; c <= ctl::kChannelCount; ++c) controls.SetState(ctl::ThresholdBar(c), 20);
      break;
    case ctl::kComPortBox:
      // The close path keeps the chosen port as RS232.
      if (SerialLink* serial = parts.devices.Serial()) serial->OpenChosenSerialPort();
      break;
    case ctl::kDmxUniverseBox:
    case ctl::kDmxStartBox:
      // Either DMX box reapplies the whole DMX choice, with the brightness level kept in the
      // session's settings.
      parts.devices.ApplyDmxChoice(controls, session.control_settings.dmx.brightness_level);
      break;
    case ctl::kSourceBox:
      if (parts.sources) parts.sources->OnChosen();
      break;
    default:
      break;  // the worker reads the other controls every cycle
  }
}

}  // namespace lumiglow
