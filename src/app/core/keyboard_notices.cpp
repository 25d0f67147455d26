#include "app/core/keyboard_notices.h"

#include <algorithm>
#include <vector>

#include "texts/cp1251.h"
#include "settings/file_names.h"
#include "settings/languages.h"

namespace lumiglow {
namespace {

struct Row {
  const char* key;
  const char* utf8;
};

constexpr std::array<Row, kKeyboardNoticeCount> kRows = {{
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

}  // namespace

KeyboardNotices::KeyboardNotices() {
  for (int i = 0; i < kKeyboardNoticeCount; ++i) texts_[i] = Cp1251FromUtf8(kRows[i].utf8);
}

KeyboardNotices KeyboardNotices::ForLanguage(const std::string& language) {
  KeyboardNotices notices;
  if (language.empty()) return notices;
  std::vector<LanguageKey> keys;
  for (int i = 0; i < kKeyboardNoticeCount; ++i) keys.push_back({kRows[i].key, notices.texts_[i]});
  const std::vector<std::string> texts = ReadLanguageTexts(FileSystemName(language + ".lng"), keys);
  std::copy(texts.begin(), texts.end(), notices.texts_.begin());
  return notices;
}

const char* KeyboardNotices::KeyOf(KeyboardNotice which) {
  return kRows[static_cast<int>(which)].key;
}

std::string KeyboardNotices::Utf8(KeyboardNotice which) const {
  return Utf8FromCp1251(Get(which));
}

std::string KeyboardNotices::LampsLine(KeyboardNotice which, const std::string& detail) const {
  std::string line = Utf8(which) + " " + detail;
  if (which == KeyboardNotice::kLampsNotWritable)
    line += " " + Utf8(KeyboardNotice::kLampsUdevRule);
  return line;
}

}  // namespace lumiglow
