// The built-in texts that live in variables rather than on controls, and
// the language keys that replace them. Texts are Windows-1251 bytes.
#pragma once

#include <array>
#include <string>

#include "texts/keyed_texts.h"

namespace lumiglow {

enum class UiText {
  kFrequencyUnit,     // ac8  "Гц"
  kOpenDialogTitle,   // ac9  "Открыть файл"
  kOpenDialogFilter,  // ac10 "Файлы эффектов (*.sdu)|*.sdu"
  kMissingFileTitle,  // ac11 "Файл отсутствует!"
  kMissingFileLine1,  // ac12 "Для работы программы"
  kMissingFileLine2,  // ac13 "требуется файл"
  kEffectErrorTitle,  // ac56 "Ошибка!"
  kEffectErrorText,   // ac57 "Файл (*.sdu) не прочитан"
  kAuthorsTitle,      // ac51 "Авторы"
  kHelpTitle,         // ac52 "Справка по настройкам"
  kHistoryTitle,      // ac53 "История"
  kLptSchemeTitle,    // ac54 "Схема LPT-светомузыки"
  kNotSaved,          // ac90 "Не сохранён:", then the file and the reason
  kNotRegularFile,    // ac91 "не обычный файл"
  kOtherOwner,        // ac92 "файл другого пользователя"
  kWriteProtected,    // ac93 "файл защищён от записи"
  kOutsideFolder,     // ac94 "имя выводит из папки данных"
  kAbsentMark,        // ac95 "нет": a saved serial port or sound source not present now
  kInUse,             // ac96 "файл занят"
  // The sound-source box: its tooltip, its fixed items and the states it names.
  kSourceTitle,       // ac70 "Источник звука"
  kSourceDefault,     // ac71 "Вход по умолчанию"
  kSourceMonitor,     // ac72 "Что звучит (монитор выхода)"
  kSourceListening,   // ac74 "слушаю"
  kSourceNoServer,    // ac75 "нет звукового сервера"
  kSourceMissing,     // ac76 "источник отсутствует"
  kSourceConnecting,  // ac77 "подключение"
  kSourceFile,        // ac78 "Файл"
  kSourceDemo,        // ac79 "Встроенное демо"
  kSourceGiven,  // ac80 "задан в командной строке, не сохраняется"
};

inline constexpr int kUiTextCount = 29;

extern const std::array<KeyedText, kUiTextCount> kUiTextTable;

class UiTexts : public KeyedTexts<UiText, kUiTextCount, kUiTextTable> {};

}  // namespace lumiglow
