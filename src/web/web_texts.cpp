/*
 * Holds the built-in table of the remote page's keyed texts and turns a keyed-text set, built in
 * or read from a language file, into the array of UTF-8 strings the page takes. An entry's index
 * in that array is its position in the table.
 */
#include "web/web_texts.h"

#include "settings/file_names.h"
#include "settings/languages.h"

namespace lumiglow {

// An entry's position here is its index in WebTexts, so reordering the table shifts every text
// after the change.
const std::array<KeyedText, kWebTextCount> kWebTextTable{{
    {"ac110", "Lumiglow — пульт"},  // the page's title
    {"ac111", "Режим"},
    {"ac112", "Эффект"},
    {"ac113", "Пресет"},
    {"ac114", "Источник звука"},
    {"ac115", "Уровень"},
    {"ac116", "Автоусиление"},
    {"ac117", "Яркость"},
    {"ac118", "Шаг"},
    {"ac119", "Скорость эффектов"},
    {"ac120", "Пороги"},
    {"ac121", "Инверсия"},
    {"ac122", "Лампы клавиатуры"},
    {"ac123", "Параллельный порт"},
    {"ac124", "Входной уровень"},
    {"ac125", "Выходы"},
    {"ac126", "На связи"},
    {"ac127", "Нет связи, пробую снова…"},
    {"ac128", "USB-контроллер"},
    {"ac129", "COM-порт"},
    {"ac130", "DMX"},
    {"ac131", "Тишина"},
    {"ac132", "Каналы"},
    {"ac133", "Полосы"},
    {"ac134", "Управление"},
    {"ac135", "вкл."},
    {"ac136", "выкл."},
    {"ac137", "Нет доступа: откройте адрес с ключом, напечатанный при запуске"},
    {"ac138", "Пороги на середину"},
    {"ac139", "Устройства"},
}};

namespace {

// WebText has no enumerators; its values are plain indexes cast from int, 0 to kWebTextCount - 1,
// matching table positions.
enum class WebText {};
class WebKeyedTexts : public KeyedTexts<WebText, kWebTextCount, kWebTextTable> {};

// The page takes its texts as UTF-8.
WebTexts PageTexts(const WebKeyedTexts& keyed) {
  WebTexts texts;
  for (int i = 0; i < kWebTextCount; ++i) texts[i] = keyed.Utf8(static_cast<WebText>(i));
  return texts;
}

}  // namespace

WebTexts BuiltInWebTexts() {
  return PageTexts(WebKeyedTexts());
}

WebTexts ReadWebTexts(const std::string& language_file) {
  // FileSystemName gives the name the file is opened by; the keyed set is converted exactly as the
  // built-in one.
  return PageTexts(ReadKeyedTexts<WebKeyedTexts>(FileSystemName(language_file)));
}

}  // namespace lumiglow
