// The lines that say why the keyboard lamps or the hotkeys cannot work, and
// the hotkeys' descriptions for the desktop's shortcut settings, in the
// language the settings name (keys ac100 to ac107 of group MainWin), built in
// Russian. Texts are Windows-1251.
#pragma once

#include <array>
#include <string>

namespace lumiglow {

enum class KeyboardNotice {
  kNoLamps,            // ac100 + the folder
  kLampsNotWritable,   // ac101 + the file + ac102
  kLampsUdevRule,      // ac102
  kNoShortcutPortal,   // ac103
  kShortcutsNotBound,  // ac104
  kNextPreset,         // ac105
  kNextMode,           // ac106
  kNextEffect,         // ac107
};

inline constexpr int kKeyboardNoticeCount = 8;

class KeyboardNotices {
 public:
  // The built-in texts.
  KeyboardNotices();
  // The texts of `language` (its file is the name followed by ".lng", read from
  // the current directory); the built-in text for every key it lacks.
  static KeyboardNotices ForLanguage(const std::string& language);

  const std::string& Get(KeyboardNotice which) const { return texts_[static_cast<int>(which)]; }
  // The whole line as printed (UTF-8), with `detail` (a file or folder) inserted.
  std::string LampsLine(KeyboardNotice which, const std::string& detail) const;
  std::string Utf8(KeyboardNotice which) const;

  static const char* KeyOf(KeyboardNotice which);

 private:
  std::array<std::string, kKeyboardNoticeCount> texts_;
};

}  // namespace lumiglow
