#include "app/core/keyboard_startup.h"

#include <cstdio>
#include <cstdlib>

#include "app/core/keyboard_notices.h"
#include "engine/engine.h"
#include "outputs/keyboard_leds.h"
#include "platform/led_class_lamps.h"
#include "platform/portal_key_state.h"
#include "platform/x11_key_state.h"
#include "platform/x11_keyboard_locks.h"
#include "texts/terminal_lines.h"

namespace lumiglow {
namespace {

bool InWaylandSession() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland && *wayland;
}

void SayOnStderr(const std::string& line) {
  SayOnTerminal(line);
}

}  // namespace

KeyboardStartup::KeyboardStartup(Engine& engine, int key_led, KeyboardPlaces places)
    : engine_(engine), say_(places.say ? places.say : SayOnStderr) {
  engine.Ui().SetState(ctl::kKeyboardButton, key_led);
  // Under Wayland an X server is XWayland, whose lock keys never reach the
  // compositor's keyboard and whose keys are seen only while it has the focus.
  bool x_owns_keyboard = false;
  if (!InWaylandSession()) {
    auto x_locks = std::make_unique<X11KeyboardLocks>(places.display);
    x_owns_keyboard = x_locks->Connected();
    if (x_owns_keyboard) locks_ = std::move(x_locks);
  }
  // The lines and the shortcuts' descriptions are needed only without X.
  const KeyboardNotices notices =
      x_owns_keyboard ? KeyboardNotices() : KeyboardNotices::ForLanguage(places.language);
  ConnectLamps(x_owns_keyboard, notices);
  if (key_led != 0) ExplainMissingLamps();
  ConnectHotkeys(x_owns_keyboard, places, notices);
}

void KeyboardStartup::ConnectLamps(bool x_owns_keyboard, const KeyboardNotices& notices) {
  if (!x_owns_keyboard) {
    auto lamps = std::make_unique<LedClassLamps>();
    if (lamps->LampCount() == 0) {
      // Said, and still watched: a keyboard plugged in later lights.
      lamps_line_ = notices.LampsLine(KeyboardNotice::kNoLamps, lamps->Folder());
    } else if (const std::string file = lamps->FirstUnwritable(); !file.empty()) {
      lamps_line_ = notices.LampsLine(KeyboardNotice::kLampsNotWritable, file);
      return;
    }
    locks_ = std::move(lamps);
    led_class_ = true;
  }
  leds_ = std::make_unique<KeyboardLeds>(*locks_);
  EngineHooks hooks = engine_.Hooks();
  hooks.keyboard_stage = leds_.get();
  engine_.SetHooks(hooks);
  // Taken whether or not the output is on: these are the states the exit puts back.
  leds_->RecordLockStates();
}

void KeyboardStartup::ConnectHotkeys(bool x_owns_keyboard, const KeyboardPlaces& places,
                                     const KeyboardNotices& notices) {
  if (x_owns_keyboard) {
    // The hotkeys read the keyboard on a connection of the worker's own.
    auto keys = std::make_unique<X11KeyState>(places.display);
    if (keys->Connected()) keys_ = std::move(keys);
  } else {
    PortalKeyState::Descriptions descriptions{notices.Utf8(KeyboardNotice::kNextPreset),
                                              notices.Utf8(KeyboardNotice::kNextMode),
                                              notices.Utf8(KeyboardNotice::kNextEffect)};
    auto keys = std::make_unique<PortalKeyState>(
        places.bus_address, std::move(descriptions),
        [say = say_, line = notices.Utf8(KeyboardNotice::kShortcutsNotBound)] { say(line); });
    if (keys->Available()) {
      keys_ = std::move(keys);
    } else if (!places.offline && !places.quiet_hotkeys) {
      say_(notices.Utf8(KeyboardNotice::kNoShortcutPortal));
    }
  }
  if (keys_) engine_.SetKeyState(keys_.get());
}

KeyboardStartup::~KeyboardStartup() {
  // The engine may outlive us; leave it nothing that points here.
  EngineHooks hooks = engine_.Hooks();
  if (leds_ && hooks.keyboard_stage == leds_.get()) hooks.keyboard_stage = nullptr;
  engine_.SetHooks(hooks);
  if (keys_) engine_.SetKeyState(nullptr);
}

void KeyboardStartup::ExplainMissingLamps() {
  if (lamps_line_.empty()) return;
  say_(lamps_line_);
  lamps_line_.clear();
}

void KeyboardStartup::RestoreOnExit() {
  if (leds_) leds_->RestoreLockStatesOnExit(engine_.Ui().State(ctl::kKeyboardButton));
}

}  // namespace lumiglow
