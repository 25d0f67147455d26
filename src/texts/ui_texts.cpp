/*
 * Holds the built-in UTF-8 texts under their language keys, one row per UiText. The UiTexts
 * methods hand out, replace and reset the Windows-1251 texts, each under the object's mutex.
 */
#include "texts/ui_texts.h"

#include "texts/cp1251.h"

namespace lumiglow {
namespace {

struct Row {
  const char* key;
  const char* utf8;
};

// Row i must be the text of UiText value i, because every method indexes kRows by the enum's
// integer value.
constexpr std::array<Row, kUiTextCount> kRows = {{
    {"ac8", "Гц"},
    {"ac9", "Открыть файл"},
    {"ac10", "Файлы эффектов (*.sdu)|*.sdu"},
    {"ac11", "Файл отсутствует!"},
    {"ac12", "Для работы программы"},
    {"ac13", "требуется файл"},
    {"ac56", "Ошибка!"},
    {"ac57", "Файл (*.sdu) не прочитан"},
    {"ac51", "Авторы"},
    {"ac52", "Настройки"},
    {"ac53", "История"},
    {"ac54", "Схема LPT-светомузыки"},
    {"ac90", "Не сохранён:"},
    {"ac91", "не обычный файл"},
    {"ac92", "файл другого пользователя"},
    {"ac93", "файл защищён от записи"},
    {"ac94", "имя выводит из папки данных"},
    {"ac95", "нет"},
    {"ac96", "файл занят"},
    {"ac70", "Источник звука"},
    {"ac71", "Вход по умолчанию"},
    {"ac72", "Что звучит (монитор выхода)"},
    {"ac74", "слушаю"},
    {"ac75", "нет звукового сервера"},
    {"ac76", "источник отсутствует"},
    {"ac77", "подключение"},
    {"ac78", "Файл"},
    {"ac79", "Встроенное демо"},
    {"ac80", "задан в командной строке, не сохраняется"},
}};

}  // namespace

const char* UiTexts::KeyOf(UiText which) {
  return kRows[static_cast<int>(which)].key;
}

std::string UiTexts::BuiltIn(UiText which) {
  // Converted to Windows-1251 on each call, the form the language files use.
  return Cp1251FromUtf8(kRows[static_cast<int>(which)].utf8);
}

void UiTexts::ResetToBuiltIn() {
  std::lock_guard lock(mutex_);
  // Every entry goes back to its built-in text, dropping any language file's replacement.
  for (int i = 0; i < kUiTextCount; ++i) texts_[i] = BuiltIn(static_cast<UiText>(i));
}

std::string UiTexts::Get(UiText which) const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller keeps the text after the lock is released.
  return texts_[static_cast<int>(which)];
}

void UiTexts::Set(UiText which, std::string text) {
  std::lock_guard lock(mutex_);
  texts_[static_cast<int>(which)] = std::move(text);
}

}  // namespace lumiglow
