#include "web/web_texts.h"

#include "texts/cp1251.h"
#include "settings/file_names.h"
#include "settings/languages.h"

namespace lumiglow {
namespace {

constexpr std::array<const char*, kWebTextCount> kBuiltIn{
    "Lumiglow — пульт",                                                // ac110 the page's title
    "Режим",                                                           // ac111
    "Эффект",                                                          // ac112
    "Пресет",                                                          // ac113
    "Источник звука",                                                  // ac114
    "Уровень",                                                         // ac115
    "Автоусиление",                                                    // ac116
    "Яркость",                                                         // ac117
    "Шаг",                                                             // ac118
    "Скорость эффектов",                                               // ac119
    "Пороги",                                                          // ac120
    "Инверсия",                                                        // ac121
    "Лампы клавиатуры",                                                // ac122
    "Параллельный порт",                                               // ac123
    "Входной уровень",                                                 // ac124
    "Выходы",                                                          // ac125
    "На связи",                                                        // ac126
    "Нет связи, пробую снова…",                                        // ac127
    "USB-контроллер",                                                  // ac128
    "COM-порт",                                                        // ac129
    "DMX",                                                             // ac130
    "Тишина",                                                          // ac131
    "Каналы",                                                          // ac132
    "Полосы",                                                          // ac133
    "Управление",                                                      // ac134
    "вкл.",                                                            // ac135
    "выкл.",                                                           // ac136
    "Нет доступа: откройте адрес с ключом, напечатанный при запуске",  // ac137
    "Пороги на середину",                                              // ac138
    "Устройства",                                                      // ac139
};

std::string KeyOf(int i) {
  return "ac" + std::to_string(kWebTextFirstKey + i);
}

}  // namespace

WebTexts BuiltInWebTexts() {
  WebTexts texts;
  for (int i = 0; i < kWebTextCount; ++i) texts[i] = kBuiltIn[i];
  return texts;
}

WebTexts ReadWebTexts(const std::string& language_file) {
  std::vector<LanguageKey> keys;
  for (int i = 0; i < kWebTextCount; ++i) keys.push_back({KeyOf(i), Cp1251FromUtf8(kBuiltIn[i])});
  const std::vector<std::string> read = ReadLanguageTexts(FileSystemName(language_file), keys);
  WebTexts texts;
  for (int i = 0; i < kWebTextCount; ++i) texts[i] = Utf8FromCp1251(read[i]);
  return texts;
}

}  // namespace lumiglow
