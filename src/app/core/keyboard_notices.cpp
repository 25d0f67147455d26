/*
 * Holds the built-in lamp and hotkey notice texts and reads a language's replacements. LampsLine
 * joins a notice with a file or folder and, for an unwritable lamp, adds the rule that grants
 * write access.
 */
#include "app/core/keyboard_notices.h"

#include "settings/file_names.h"
#include "settings/languages.h"

namespace lumiglow {

const std::array<KeyedText, kKeyboardNoticeCount> kKeyboardNoticeTable = {{
    {"ac100",
     "Лампы клавиатуры недоступны: клавиатурой не владеет X-сервер, и нет ламп клавиатуры в"},
    {"ac101", "Лампы клавиатуры недоступны: клавиатурой не владеет X-сервер, и нет права записи в"},
    {"ac102", "(его даёт пользователю за компьютером правило udev 71-lumiglow-leds.rules)"},
    {"ac103",
     "Горячие клавиши недоступны: клавиатурой не владеет X-сервер, и рабочий стол не "
     "предлагает портал глобальных сочетаний клавиш"},
    {"ac104", "Горячие клавиши недоступны: портал рабочего стола не назначил сочетания клавиш"},
    {"ac105", "Следующий пресет"},
    {"ac106", "Следующий режим"},
    {"ac107", "Следующий эффект"},
}};

KeyboardNotices KeyboardNotices::ForLanguage(const std::string& language) {
  // No language named: the built-in texts, without looking for a ".lng" file.
  if (language.empty()) return {};
  return ReadKeyedTexts<KeyboardNotices>(FileSystemName(language + ".lng"));
}

std::string KeyboardNotices::LampsLine(KeyboardNotice which, const std::string& detail) const {
  std::string line = Utf8(which) + " " + detail;
  // Only the unwritable case gets the udev line; kNoLamps with a folder gives the notice, a space
  // and the folder.
  if (which == KeyboardNotice::kLampsNotWritable)
    line += " " + Utf8(KeyboardNotice::kLampsUdevRule);
  return line;
}

}  // namespace lumiglow
