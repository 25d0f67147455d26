#include "platform/x11_key_state.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstddef>
#include <initializer_list>

namespace lumiglow {
namespace {

// By HotKey. The right Alt key types AltGr (ISO_Level3_Shift) in many layouts;
// it still counts as Alt, as it does on keyboards that name it so.
const std::array<std::initializer_list<KeySym>, 5> kHotKeySymbols = {{
    {XK_Shift_L, XK_Shift_R},
    {XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift},
    {XK_F6},
    {XK_F7},
    {XK_F8},
}};

// Raw presses come to the root window from every keyboard, focus or grab
// notwithstanding (XInput 2.1 and later). Returns the extension's opcode, or -1.
int SelectRawPresses(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return -1;
  int major = 2, minor = 1;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
    return -1;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success) return -1;
  XSync(display, False);
  return opcode;
}

}  // namespace

X11KeyState::X11KeyState(const char* display_name) : display_(display_name) {
  Display* display = display_.Get();
  if (!display) return;
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (!map) return;
  for (int code = first; code <= last; ++code) {
    const KeySym* syms = map + static_cast<ptrdiff_t>(code - first) * per_code;
    for (size_t key = 0; key < kHotKeySymbols.size(); ++key) {
      bool types_it = false;
      for (int level = 0; level < per_code && !types_it; ++level)
        for (KeySym wanted : kHotKeySymbols[key]) types_it = types_it || syms[level] == wanted;
      if (types_it) keycodes_[key].push_back(static_cast<uint8_t>(code));
    }
  }
  XFree(map);
  xinput_opcode_ = SelectRawPresses(display);
  AskServer();  // the keys already down when we start listening
}

bool X11KeyState::AskServer() {
  last_asked_ = std::chrono::steady_clock::now();
  char keys[32] = {};
  XQueryKeymap(display_.Get(), keys);
  if (!display_.Get()) return false;  // the reply never came
  for (unsigned code = 0; code < kKeycodes; ++code)
    down_[code] = keys[code / 8] & (1 << (code % 8));
  return true;
}

PressedKeys X11KeyState::HeldKeys() const {
  PressedKeys held;
  for (unsigned code = 0; code < kKeycodes; ++code)
    if (down_[code]) MarkKeycode(code, held);
  return held;
}

void X11KeyState::OnRawKey(unsigned keycode, bool press) {
  if (keycode >= kKeycodes) return;
  down_[keycode] = press;
  if (!press) return;
  const PressedKeys held = HeldKeys();
  if (!held[HotKey::kShift] || !held[HotKey::kAlt]) return;
  PressedKeys pressed;
  MarkKeycode(keycode, pressed);
  for (HotKey key : {HotKey::kF6, HotKey::kF7, HotKey::kF8}) {
    if (!pressed[key]) continue;
    latched_.Set(HotKey::kShift);
    latched_.Set(HotKey::kAlt);
    latched_.Set(key);
  }
}

void X11KeyState::MarkKeycode(unsigned keycode, PressedKeys& pressed) const {
  for (size_t key = 0; key < keycodes_.size(); ++key)
    for (uint8_t code : keycodes_[key])
      if (code == keycode) pressed.Set(static_cast<HotKey>(key));
}

PressedKeys X11KeyState::ReadKeys() {
  Display* display = display_.Get();
  if (!display) return {};
  // The keys held down now, so holding repeats every cycle. The round trip also
  // brings in every raw press the server sent before it. With raw events the
  // held keys are known between round trips too, so a render faster than real
  // time asks the server at most once per kAskServerEvery, not every cycle.
  const bool due =
      xinput_opcode_ < 0 || std::chrono::steady_clock::now() - last_asked_ >= kAskServerEvery;
  if (due && !AskServer()) return {};
  // The raw events since: presses and releases keep the held keys up to date,
  // and the whole hotkey presses since the previous reading, however short, count.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xinput_opcode_ ||
        !XGetEventData(display, cookie))
      continue;
    if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease)
      OnRawKey(static_cast<unsigned>(static_cast<const XIRawEvent*>(cookie->data)->detail),
               cookie->evtype == XI_RawKeyPress);
    XFreeEventData(display, cookie);
  }
  PressedKeys pressed = HeldKeys();
  pressed |= latched_;
  latched_ = PressedKeys{};
  return display_.Get() ? pressed : PressedKeys{};
}

}  // namespace lumiglow
