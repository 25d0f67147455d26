// The keyboard lamps and the hotkeys, for the window and for a run without one.
// Where an X server owns the keyboard (DISPLAY reachable, no Wayland session)
// the lamps are its lock keys and the hotkeys its keys. Otherwise (a Wayland
// session, a text console) the lamps go through the kernel's LED class and the
// hotkeys through the desktop portal's global shortcuts. When either cannot
// work, one line on standard error says why: for the lamps when their output
// is on (at start-up or when switched on), for the hotkeys at start-up. With
// no keyboard lamp at all the LED class is still watched, so that a keyboard
// plugged in later lights.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lumiglow {

class Engine;
class KeyboardLeds;
class KeyboardNotices;
class KeyboardLocks;
class KeyState;

struct KeyboardPlaces {
  std::string language;           // LanguageName: the language of the lines
  const char* display = nullptr;  // as for XOpenDisplay; null means DISPLAY
  std::string bus_address;        // the session bus; empty for the user's own
  bool offline = false;           // a render: nothing to say about the hotkeys
  // Missing hotkeys are not told: a run on the terminal that did not ask
  // (--verbose) hears nothing of what holds for every start without a desktop.
  bool quiet_hotkeys = false;
  // Where the lines go (UTF-8, without a line end); standard error by default.
  std::function<void(const std::string&)> say;
};

class KeyboardStartup {
 public:
  // Start-up, after the settings are applied and before the worker starts:
  // KeyboardButton takes `key_led` (the KEY_LED setting), the lamp step and the
  // hotkeys are connected to the engine, and the user's lock states (or the
  // lamps' own states) are recorded.
  KeyboardStartup(Engine& engine, int key_led, KeyboardPlaces places = {});
  // Disconnects from the engine; the worker must not be running.
  ~KeyboardStartup();
  KeyboardStartup(const KeyboardStartup&) = delete;
  KeyboardStartup& operator=(const KeyboardStartup&) = delete;

  bool Connected() const { return leds_ != nullptr; }
  // The lamp step, for the window's KeyboardButton event; null without lamps.
  KeyboardLeds* Leds() const { return leds_.get(); }
  // Whether the lamps are the kernel's LED class (not an X server's lock keys).
  bool LampsThroughLedClass() const { return led_class_; }
  bool HasHotkeys() const { return keys_ != nullptr; }

  // KeyboardButton went on: without lamps, the line that says why (once).
  void ExplainMissingLamps();

  // The exit path, after the settings are saved: with the output on, the user's
  // lock states come back and later lamp steps leave them alone.
  void RestoreOnExit();

 private:
  void ConnectLamps(bool x_owns_keyboard, const KeyboardNotices& notices);
  void ConnectHotkeys(bool x_owns_keyboard, const KeyboardPlaces& places,
                      const KeyboardNotices& notices);

  Engine& engine_;
  std::function<void(const std::string&)> say_;
  std::unique_ptr<KeyboardLocks> locks_;
  std::unique_ptr<KeyboardLeds> leds_;
  std::unique_ptr<KeyState> keys_;
  bool led_class_ = false;
  std::string lamps_line_;  // why there are no lamps; empty once said
};

}  // namespace lumiglow
