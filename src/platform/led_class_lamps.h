// The keyboard lamps through the kernel's LED class, for when no X server owns
// the keyboard (a Wayland session, a text console): every entry of the folder
// (normally /sys/class/leds) named <device>::numlock, ::capslock or
// ::scrolllock is one keyboard's lamp, and all lamps of a kind light together.
// Only the lamps change; the lock states the user types with stay as they are.
//
// A lamp is taken from its trigger (the console's lock state, say) the first
// time the music writes it: its trigger becomes "none". RestoreLamps gives
// every lamp taken since RecordLamps its trigger and brightness back.
//
// A keyboard plugged in later (or plugged out and in again, which gives it new
// entries) is found by a look at the folder at most every rescan period; its
// lamps' states are recorded when found, so that the restore gives them back.
//
// The files are opened, read or written, and closed on every call. Threads:
// any, one call at a time (KeyboardLeds orders them).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "outputs/keyboard_locks.h"

namespace lumiglow {

class LedClassLamps : public KeyboardLocks {
 public:
  // The folder from LUMIGLOW_SYSFS_LEDS, otherwise /sys/class/leds.
  static std::string DefaultFolder();

  static constexpr std::chrono::milliseconds kRescanPeriod{2000};

  // Finds the keyboard lamps in `folder` (entries may be symbolic links).
  explicit LedClassLamps(std::string folder = DefaultFolder(),
                         std::chrono::milliseconds rescan_period = kRescanPeriod);

  const std::string& Folder() const { return folder_; }
  size_t LampCount() const { return lamps_.size(); }
  // A lamp file this process may not write (empty when there is none).
  std::string FirstUnwritable() const;

  // Every lamp of the kind lit (false without one).
  bool IsLockOn(LockKey key) override;
  void ToggleLock(LockKey key) override;
  void SetLock(LockKey key, bool on) override;
  bool RecordLamps() override;
  bool RestoreLamps() override;
  // Takes in the keyboards plugged in and drops those gone since the last look.
  void Rescan();

 private:
  struct Lamp {
    LockKey key;
    std::string path;        // the entry, without a trailing '/'
    std::string trigger;     // as recorded
    std::string brightness;  // as recorded
    bool taken = false;      // its trigger is ours since the recording
  };

  void RescanWhenDue();
  void Record(Lamp& lamp);

  std::string folder_;
  std::vector<Lamp> lamps_;
  std::chrono::milliseconds rescan_period_;
  std::chrono::steady_clock::time_point next_rescan_;
  bool recorded_ = false;  // RecordLamps ran: lamps found later are recorded too
};

// The trigger that a trigger file's text names as current: the word in
// brackets ("none [kbd-capslock] ..."), or the text's only word.
std::string CurrentTrigger(const std::string& trigger_file_text);

}  // namespace lumiglow
