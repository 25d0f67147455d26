// The lines that say why the keyboard lamps or the hotkeys cannot work, and
// the hotkeys' descriptions for the desktop's shortcut settings, in the
// language the settings name (keys ac100 to ac107 of group MainWin), built in
// Russian. Texts are Windows-1251.
#pragma once

#include <array>
#include <string>

#include "texts/keyed_texts.h"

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
extern const std::array<KeyedText, kKeyboardNoticeCount> kKeyboardNoticeTable;

class KeyboardNotices
    : public KeyedTexts<KeyboardNotice, kKeyboardNoticeCount, kKeyboardNoticeTable> {
 public:
  // The texts of `language` (its file is the name followed by ".lng", read from
  // the current directory); the built-in text for every key it lacks.
  static KeyboardNotices ForLanguage(const std::string& language);

  // The whole line as printed (UTF-8), with `detail` (a file or folder) inserted.
  std::string LampsLine(KeyboardNotice which, const std::string& detail) const;
};

}  // namespace lumiglow
