/*
 * Drives the three lock lamps from the engine's group levels and hands the locks back to the user
 * afterwards. Each worker cycle Run steps the held peaks. While the music owns the locks and the
 * keyboard button is on, it then either sets the locks at once or, when an output stage has taken
 * the lamps, stores them for TakeCycleLamps and WriteLamps. RecordLockStates and RestoreLockStates
 * bracket that ownership, and mutex_ orders all of these calls against one another.
 */
#include "outputs/keyboard_leds.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/engine.h"
#include "engine/round_even.h"

namespace lumiglow {
namespace {

// The nearest integer, held inside the peak's range (a level can be infinite
// when the input is).
int32_t PeakOf(float level) {
  // INT32_MAX is exact in a double, so 3e9 or +infinity maps to INT32_MAX rather than overflowing
  // a conversion; the caller only passes levels above an int32 peak, so no lower bound is needed.
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  const double value = level;
  return value >= kHighest ? std::numeric_limits<int32_t>::max() : RoundEven(value);
}

}  // namespace

void SetKeyboardLed(KeyboardLocks& locks, char letter, int state) {
  LockKey key;
  // The cast to unsigned char keeps tolower defined for negative char values.
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'c':
      key = LockKey::kCapsLock;
      break;
    case 'n':
      key = LockKey::kNumLock;
      break;
    case 's':
      key = LockKey::kScrollLock;
      break;
    // Returning here means key is never used unset.
    default:
      return;
  }
  // Any nonzero state counts as on, so 2 or -1 light the lamp.
  locks.SetLock(key, state != 0);
}

std::array<int, 3> StepGroupPeaks(SharedState& state) {
  std::array<int, 3> leds{};
  for (int g = 0; g < 3; ++g) {
    const float level = state.GroupLevels[g];
    const int32_t peak = state.GroupPeaks[g];
    // NaN (a negative group under the root) is never above the peak.
    if (static_cast<double>(level) > static_cast<double>(peak)) {
      state.GroupPeaks[g] = PeakOf(level);
      leds[g] = 1;
    } else if (peak > std::numeric_limits<int32_t>::min()) {
      state.GroupPeaks[g] = peak - 1;
    }
  }
  return leds;
}

void KeyboardLeds::Run(Engine& engine, bool /*silent*/) {
  const std::array<int, 3> leds = StepGroupPeaks(engine.State());
  // The button is read under the lock: a restore that follows the button going
  // off cannot be undone by a step that saw it still on.
  std::lock_guard lock(mutex_);
  // Lamps left from an earlier cycle are dropped, so a cycle that decides none hands none to the
  // stage.
  cycle_lamps_.reset();
  if (!music_owns_locks_ || engine.Ui().State(ctl::kKeyboardButton) == 0) return;
  // With a stage attached, the lamps wait for TakeCycleLamps instead of being switched here.
  if (released_by_stage_) {
    cycle_lamps_ = leds;
    return;
  }
  SetLamps(leds);
}

void KeyboardLeds::SetLamps(const std::array<int, 3>& leds) {
  SetKeyboardLed(locks_, 'n', leds[0]);
  SetKeyboardLed(locks_, 'c', leds[1]);
  SetKeyboardLed(locks_, 's', leds[2]);
}

void KeyboardLeds::ReleasedByStage(bool released) {
  std::lock_guard lock(mutex_);
  released_by_stage_ = released;
}

std::optional<std::array<int, 3>> KeyboardLeds::TakeCycleLamps() {
  std::lock_guard lock(mutex_);
  // The lamps are cleared as they are taken, so each cycle's lamps leave only once.
  return std::exchange(cycle_lamps_, std::nullopt);
}

void KeyboardLeds::WriteLamps(const std::array<int, 3>& leds) {
  std::lock_guard lock(mutex_);
  if (music_owns_locks_) SetLamps(leds);
}

void KeyboardLeds::RecordLockStates() {
  std::lock_guard lock(mutex_);
  saved_.caps_lock = locks_.IsLockOn(LockKey::kCapsLock) ? 1 : 0;
  saved_.num_lock = locks_.IsLockOn(LockKey::kNumLock) ? 1 : 0;
  saved_.scroll_lock = locks_.IsLockOn(LockKey::kScrollLock) ? 1 : 0;
  // The return value is ignored here, and saved_ is filled either way.
  locks_.RecordLamps();
  music_owns_locks_ = true;
}

void KeyboardLeds::RestoreLockStates() {
  std::lock_guard lock(mutex_);
  // Ownership is dropped first, under the lock, so no later Run or WriteLamps switches the locks.
  music_owns_locks_ = false;
  // Lamps that keep their own record come back from it; otherwise the saved lock states are
  // replayed.
  if (locks_.RestoreLamps()) return;
  SetKeyboardLed(locks_, 'n', saved_.num_lock);
  SetKeyboardLed(locks_, 'c', saved_.caps_lock);
  SetKeyboardLed(locks_, 's', saved_.scroll_lock);
}

void KeyboardLeds::OnKeyboardButton(int state) {
  if (state != 0) {
    RecordLockStates();
  } else {
    RestoreLockStates();
  }
}

void KeyboardLeds::RestoreLockStatesOnExit(int keyboard_button) {
  if (keyboard_button != 0) RestoreLockStates();
}

SavedLockStates KeyboardLeds::Saved() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

}  // namespace lumiglow
