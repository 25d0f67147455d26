// The keyboard's three lock lamps as the lamp step drives them. Where an X
// server owns the keyboard the lock state itself is switched, not only its
// lamp, so other programs see the change; the kernel's LED class lights the
// lamps alone and leaves the lock states be.
//
// Threads: the worker (lamp step) and the user-interface thread (recording and
// restoring) both call; KeyboardLeds never calls two at once.
#pragma once

namespace lumiglow {

enum class LockKey { kCapsLock, kNumLock, kScrollLock };

class KeyboardLocks {
 public:
  virtual ~KeyboardLocks() = default;
  // True while the lock is on. A keyboard that cannot be reached reads as off.
  virtual bool IsLockOn(LockKey key) = 0;
  // One press and release of the key: the lock and its lamp change to the other state.
  virtual void ToggleLock(LockKey key) = 0;
  // Brings the lock to `on`; a lock already there gets no key event.
  virtual void SetLock(LockKey key, bool on) {
    if (IsLockOn(key) != on) ToggleLock(key);
  }

  // Lamps driven apart from the lock states keep a record of their own:
  // RecordLamps notes how each lamp is before the music takes it, RestoreLamps
  // gives each back as it was. Both return false where the three lock states
  // are the record (the X server's lock keys), which KeyboardLeds keeps.
  virtual bool RecordLamps() { return false; }
  virtual bool RestoreLamps() { return false; }
};

}  // namespace lumiglow
