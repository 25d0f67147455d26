/*
 * Drives keyboard lock lamps through sysfs LED entries. Rescan lists the entries whose names end
 * in a lock suffix and keeps the record of each lamp still present. Once RecordLamps has run, it
 * also records the lamps that are new. The public calls rescan at most once per period. SetLock
 * frees a lamp from its trigger the first time and then writes its brightness. RestoreLamps writes
 * the recorded brightness and trigger back to the lamps that were taken.
 */
#include "platform/led_class_lamps.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace lumiglow {
namespace {

struct LampName {
  std::string_view suffix;
  LockKey key;
};

constexpr std::array<LampName, 3> kLampNames = {{
    {"::numlock", LockKey::kNumLock},
    {"::capslock", LockKey::kCapsLock},
    {"::scrolllock", LockKey::kScrollLock},
}};

// The file's text less trailing blanks and line ends; empty when unreadable.
std::string ReadAttribute(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  // Reads until the end or an error, so a failed read keeps what came before it.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(fd);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool WriteAttribute(const std::string& path, const std::string& value) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  // A short write counts as a failure, and so does a failing close.
  const bool written = write(fd, value.data(), value.size()) == ssize_t(value.size());
  return close(fd) == 0 && written;
}

bool IsLit(const std::string& brightness) {
  // Any other text counts as lit: "255" is lit, while "0" and an unreadable file are not.
  return !brightness.empty() && brightness != "0";
}

}  // namespace

std::string CurrentTrigger(const std::string& text) {
  const size_t open_at = text.find('[');
  // Searched from the '[', so a ']' before it is not taken; with no '[' both positions are npos.
  const size_t close_at = text.find(']', open_at);
  if (open_at != std::string::npos && close_at != std::string::npos)
    return text.substr(open_at + 1, close_at - open_at - 1);
  // Without brackets the first word is taken: "none" gives none, and blank text gives an empty
  // string.
  const size_t first = text.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_first_of(" \t\n", first) - first);
}

std::string LedClassLamps::DefaultFolder() {
  const char* folder = std::getenv("LUMIGLOW_SYSFS_LEDS");
  // An empty variable counts as unset.
  return folder && *folder ? folder : "/sys/class/leds";
}

LedClassLamps::LedClassLamps(std::string folder, std::chrono::milliseconds rescan_period)
    : folder_(std::move(folder)), rescan_period_(rescan_period) {
  Rescan();
}

void LedClassLamps::Rescan() {
  // Set before the read, so a folder that fails to read also waits a full period.
  next_rescan_ = std::chrono::steady_clock::now() + rescan_period_;
  std::error_code error;
  std::vector<Lamp> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    for (const LampName& kind : kLampNames)
      if (name.ends_with(kind.suffix) && name.size() > kind.suffix.size())
        found.push_back({kind.key, folder_ + "/" + name, {}, {}, false});
  }
  if (error) return;  // a folder that cannot be read now keeps the lamps known
  // Sorted by path, so the lamps keep a fixed order across rescans.
  std::sort(found.begin(), found.end(),
            [](const Lamp& a, const Lamp& b) { return a.path < b.path; });
  // A lamp still there keeps what was recorded of it; a new one is recorded now.
  for (Lamp& lamp : found) {
    const auto known = std::find_if(lamps_.begin(), lamps_.end(),
                                    [&lamp](const Lamp& k) { return k.path == lamp.path; });
    if (known != lamps_.end()) {
      // The record is copied whole, taken flag included; lamps not found this time drop out when
      // lamps_ is replaced.
      lamp = *known;
    } else if (recorded_) {
      Record(lamp);
    }
  }
  lamps_ = std::move(found);
}

void LedClassLamps::RescanWhenDue() {
  if (std::chrono::steady_clock::now() >= next_rescan_) Rescan();
}

void LedClassLamps::Record(Lamp& lamp) {
  lamp.trigger = CurrentTrigger(ReadAttribute(lamp.path + "/trigger"));
  lamp.brightness = ReadAttribute(lamp.path + "/brightness");
  // A fresh recording means the lamp is not taken.
  lamp.taken = false;
}

std::string LedClassLamps::FirstUnwritable() const {
  for (const Lamp& lamp : lamps_) {
    for (const char* file : {"/brightness", "/trigger"}) {
      const std::string path = lamp.path + file;
      // Opening for writing is the only test; nothing is written.
      const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return path;
      close(fd);
    }
  }
  return {};
}

bool LedClassLamps::IsLockOn(LockKey key) {
  RescanWhenDue();
  bool any = false;
  for (const Lamp& lamp : lamps_) {
    if (lamp.key != key) continue;
    // Read afresh on each call: one unlit lamp of the kind makes the lock off, for example when
    // one of two keyboards is dark.
    if (!IsLit(ReadAttribute(lamp.path + "/brightness"))) return false;
    any = true;
  }
  return any;
}

void LedClassLamps::ToggleLock(LockKey key) {
  // If any lamp of the kind is unlit, this turns every one of them on.
  SetLock(key, !IsLockOn(key));
}

void LedClassLamps::SetLock(LockKey key, bool on) {
  RescanWhenDue();
  for (Lamp& lamp : lamps_) {
    if (lamp.key != key) continue;
    if (!lamp.taken) {
      // Otherwise the trigger would put its own state back over ours.
      WriteAttribute(lamp.path + "/trigger", "none");
      lamp.taken = true;
    }
    // Written only when the lamp differs from the wanted state, as "1" or "0".
    if (IsLit(ReadAttribute(lamp.path + "/brightness")) != on)
      WriteAttribute(lamp.path + "/brightness", on ? "1" : "0");
  }
}

bool LedClassLamps::RecordLamps() {
  for (Lamp& lamp : lamps_) Record(lamp);
  recorded_ = true;
  // Always true, as RestoreLamps is.
  return true;
}

bool LedClassLamps::RestoreLamps() {
  for (Lamp& lamp : lamps_) {
    if (!lamp.taken) continue;
    // With a trigger, the trigger sets the brightness itself.
    if (!lamp.brightness.empty()) WriteAttribute(lamp.path + "/brightness", lamp.brightness);
    // A recorded trigger that is "none" or empty leaves the lamp at "none", with its recorded
    // brightness.
    if (!lamp.trigger.empty() && lamp.trigger != "none")
      WriteAttribute(lamp.path + "/trigger", lamp.trigger);
    lamp.taken = false;
  }
  return true;
}

}  // namespace lumiglow
