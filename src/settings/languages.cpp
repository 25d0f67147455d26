/*
 * Maps the keys of a language file to the texts of the tray menu, the UiTexts and the window's
 * controls, and fills and reads the language box. Two tables hold each key's built-in text,
 * written as UTF-8 and converted to 8-bit when used, and where that text goes: a TrayMenuTexts
 * field through a member pointer, or a control place. ApplyTexts walks both tables with a read
 * callback, so ApplyLanguage reads from the open preference file while ApplyBuiltInTexts returns
 * the defaults. The preference file is opened, grouped, read and closed in that order within one
 * call.
 */
#include "settings/languages.h"

#include <array>
#include <filesystem>

#include "controls/band_labels.h"
#include "outputs/serial_link.h"
#include "settings/file_names.h"
#include "settings/pref_file.h"
#include "settings/save_report.h"
#include "settings/saving_sequences.h"
#include "texts/cp1251.h"
#include "texts/terminal_lines.h"

namespace lumiglow {
namespace {

constexpr std::string_view kExtension = ".lng";
constexpr const char* kGroup = "MainWin";

struct TrayKey {
  const char* key;
  const char* utf8;
  // A member pointer, so one loop sets each menu string through menu.*k.field.
  std::string TrayMenuTexts::*field;
};

constexpr std::array<TrayKey, 9> kTrayKeys = {{
    {"ac", "Развернуть", &TrayMenuTexts::restore},
    {"ac1", "Свернуть", &TrayMenuTexts::minimise},
    {"ac2", "Справка", &TrayMenuTexts::help_menu},
    {"ac3", "Справка по настройкам", &TrayMenuTexts::help},
    {"ac4", "Схема LPT-светомузыки", &TrayMenuTexts::lpt_scheme},
    {"ac5", "История", &TrayMenuTexts::history},
    {"ac6", "О программе", &TrayMenuTexts::about},
    {"ac7", "Выход", &TrayMenuTexts::exit},
    {"ac140", "Пульт в браузере", &TrayMenuTexts::remote},
}};

// Where a control key's text lands; the two pin places reach every pin box and leave target
// unused.
enum class Place { kTooltip, kText, kModeItem, kPinItem0, kPinTooltip };

struct ControlKey {
  const char* key;
  const char* utf8;
  Place place;
  int target;  // control number, or the ModeBox entry
};

// Applied in this order; ac15 is listed twice, so one text fills both the mode box's first entry
// and every pin box's first entry.
constexpr std::array<ControlKey, 40> kControlKeys = {{
    {"ac55", "Скорость БО из файла", Place::kTooltip, ctl::kSpeedBar},
    {"ac14", "Режим", Place::kTooltip, ctl::kModeBox},
    {"ac15", "Нету", Place::kModeItem, 0},
    {"ac16", "Ручной", Place::kModeItem, 1},
    {"ac17", "Авто", Place::kModeItem, 2},
    {"ac18", "Случайный", Place::kModeItem, 3},
    {"ac19", "Уровень 1", Place::kModeItem, 4},
    {"ac20", "Уровень 2", Place::kModeItem, 5},
    {"ac21", "Бегущий огонь", Place::kTooltip, ctl::kEffectBox},
    {"ac34", "Яркость", Place::kTooltip, ctl::kBrightBar},
    {"ac35", "Шаг", Place::kTooltip, ctl::kStepBar},
    {"ac36", "Общий регулятор уровня", Place::kTooltip, ctl::kLevelBar},
    {"ac37", "АРУ", Place::kTooltip, ctl::kAgcBar},
    {"ac38", "Клава", Place::kText, ctl::kKeyboardButton},
    {"ac39", "Цветомузыка на клавиатуру", Place::kTooltip, ctl::kKeyboardButton},
    {"ac40", "Цветомузыка на LPT-порт", Place::kTooltip, ctl::kLptButton},
    {"ac41", "Инверсия", Place::kText, ctl::kInvertButton},
    {"ac42", "Инвертирует состояние выходов", Place::kTooltip, ctl::kInvertButton},
    {"ac43", "Свернуть/Развернуть дополнительные настройки", Place::kTooltip, ctl::kExpandButton},
    {"ac44", "Среднее положение эквалайзера", Place::kTooltip, ctl::kCentreButton},
    {"ac45", "Добавить в автозагрузку", Place::kTooltip, ctl::kAutostartAddButton},
    {"ac46", "Удалить из автозагрузки", Place::kTooltip, ctl::kAutostartRemoveButton},
    {"ac47", "Загрузить файл эффектов", Place::kTooltip, ctl::kLoadEffectButton},
    {"ac48", "Предустановки", Place::kTooltip, ctl::kPresetBox},
    {"ac49", "Язык", Place::kTooltip, ctl::kLanguageBox},
    {"ac15", "Нету", Place::kPinItem0, 0},
    {"ac50", "Канал (полоса частот), который показывает этот вывод USB-контроллера",
     Place::kPinTooltip, 0},
    {"ac58", "DMX-вселенная (пусто: без DMX)", Place::kTooltip, ctl::kDmxUniverseBox},
    {"ac59", "Первый DMX-канал", Place::kTooltip, ctl::kDmxStartBox},
    {"ac150", "Задержка выхода, мс (колонка играет позже)", Place::kTooltip, ctl::kOutDelayBox},
    {"ac170", "Уровень", Place::kText, ctl::kLevelBar},
    {"ac171", "АРУ", Place::kText, ctl::kAgcBar},
    {"ac172", "Яркость", Place::kText, ctl::kBrightBar},
    {"ac173", "Шаг", Place::kText, ctl::kStepBar},
    {"ac174", "Измерить", Place::kText, ctl::kMeasureButton},
    {"ac175", "DDP-лента: адрес[:порт] (пусто: без DDP)", Place::kTooltip, ctl::kDdpAddressBox},
    {"ac176", "Пикселей в DDP-ленте", Place::kTooltip, ctl::kDdpPixelsBox},
    {"ac177", "GPIO-чип: gpiochip0, путь или метка (пусто: без GPIO)", Place::kTooltip,
     ctl::kGpioChipBox},
    {"ac178", "Линии GPIO каналов 1..18 через запятую, -1: нет", Place::kTooltip,
     ctl::kGpioLinesBox},
    {"ac179", "Реле GPIO включаются низким уровнем", Place::kTooltip, ctl::kGpioActiveLowButton},
}};

// Boxes whose entries may be rewritten, so their selections are noted first.
std::vector<int> NotedBoxes() {
  // The pin boxes come between the effect box and the preset box, one for each channel from 1 to
  // kChannelCount.
  std::vector<int> boxes = {ctl::kModeBox, ctl::kLanguageBox, ctl::kEffectBox};
  for (int pin = 1; pin <= ctl::kChannelCount; ++pin) boxes.push_back(ctl::PinBox(pin));
  boxes.push_back(ctl::kPresetBox);
  return boxes;
}

// Mode items use target as the entry index in the mode box; tooltip and text places use it as the
// control number.
void ApplyControlKey(const ControlKey& k, const std::string& text, Controls& controls) {
  switch (k.place) {
    case Place::kTooltip:
      controls.SetTooltip(k.target, text);
      break;
    case Place::kText:
      controls.SetText(k.target, text);
      break;
    case Place::kModeItem:
      controls.SetItemText(ctl::kModeBox, k.target, text);
      break;
    case Place::kPinItem0:
      for (int pin = 1; pin <= ctl::kChannelCount; ++pin)
        controls.SetItemText(ctl::PinBox(pin), 0, text);
      break;
    case Place::kPinTooltip:
      for (int pin = 1; pin <= ctl::kChannelCount; ++pin)
        controls.SetTooltip(ctl::PinBox(pin), text);
      break;
  }
}

void RelabelAbsentPorts(const std::string& mark, Controls& controls) {
  for (int i = 0; i < controls.ItemCount(ctl::kComPortBox); ++i) {
    const std::string item = controls.ItemText(ctl::kComPortBox, i);
    const std::string port = SerialPortOfItem(item);
    // Only items that SerialPortOfItem reduces to a different string are rebuilt with the new
    // mark; other entries keep their text.
    if (port != item) controls.SetItemText(ctl::kComPortBox, i, AbsentPortItem(port, mark));
  }
}

}  // namespace

// The order is tray keys, then UiTexts, then control keys, the same order in which ApplyTexts
// reads them.
std::vector<LanguageKey> LanguageKeys() {
  std::vector<LanguageKey> keys;
  for (const auto& k : kTrayKeys) keys.push_back({k.key, Cp1251FromUtf8(k.utf8)});
  for (int i = 0; i < kUiTextCount; ++i) {
    const auto which = static_cast<UiText>(i);
    keys.push_back({UiTexts::KeyOf(which), UiTexts::BuiltIn(which)});
  }
  for (const auto& k : kControlKeys) {
    if (k.place == Place::kPinItem0) continue;  // ac15 a second time
    keys.push_back({k.key, Cp1251FromUtf8(k.utf8)});
  }
  return keys;
}

std::vector<std::string> ReadLanguageTexts(const std::string& file_name,
                                           const std::vector<LanguageKey>& keys) {
  std::vector<std::string> texts;
  // The name is used as given, with no 8-bit conversion; when the file or the group fails to open,
  // every key gets its built-in text.
  const bool opened = OpenPrefFile(file_name) && SelectPrefGroup("MainWin");
  for (const LanguageKey& key : keys)
    texts.push_back(opened ? ReadPrefText(key.key, key.built_in) : key.built_in);
  // Closed even when opening failed.
  ClosePrefFile();
  return texts;
}

TrayMenuTexts BuiltInTrayMenu() {
  TrayMenuTexts menu;
  // Sets each field from its UTF-8 built-in text through the member pointer.
  for (const auto& k : kTrayKeys) menu.*k.field = Cp1251FromUtf8(k.utf8);
  return menu;
}

void ListLanguages(const std::string& folder, const std::string& language_name,
                   Controls& controls) {
  const std::string built_in = BuiltInLanguageEntry();
  const std::string wanted = language_name + std::string(kExtension);
  bool built_in_file = false;
  // For example, Deutsch.lng and English.lng with language_name "English" give Deutsch, English
  // (selected), then the built-in entry.
  for (const std::string& file : ListFolder(folder, kExtension)) {
    const std::string name = file.substr(0, file.size() - kExtension.size());
    // A file named like the built-in entry takes its place, so no second entry is added below.
    built_in_file = built_in_file || name == built_in;
    controls.AddItem(ctl::kLanguageBox, name);
    if (file == wanted)
      controls.SetState(ctl::kLanguageBox, controls.ItemCount(ctl::kLanguageBox) - 1);
  }
  // A way back to the built-in texts, as setting.dat's empty Language names them.
  if (built_in_file) return;
  controls.AddItem(ctl::kLanguageBox, built_in);
  if (language_name.empty())
    controls.SetState(ctl::kLanguageBox, controls.ItemCount(ctl::kLanguageBox) - 1);
}

std::string BuiltInLanguageEntry() {
  return Cp1251FromUtf8("Русский");
}

std::optional<std::string> ChosenLanguage(const Controls& controls) {
  // A negative state means no entry is selected.
  if (controls.State(ctl::kLanguageBox) < 0) return std::nullopt;
  const std::string text = controls.Text(ctl::kLanguageBox);
  std::error_code error;
  // The built-in entry stands for the built-in texts only while no regular file of that name is in
  // the current directory; when one is there, its name is returned like any other.
  if (text == BuiltInLanguageEntry() &&
      !std::filesystem::is_regular_file(FileSystemName(text + std::string(kExtension)), error))
    return std::string();
  return text;
}

namespace {

// Every text a language gives, each from `read(key, built-in text)`; the
// boxes keep their selections.
template <typename Read>
TrayMenuTexts ApplyTexts(const Read& read, TerminalLanguage terminal, Controls& controls,
                         UiTexts& texts) {
  SetTerminalLanguage(terminal);
  const std::vector<int> boxes = NotedBoxes();
  std::vector<int> selections;
  for (int box : boxes) selections.push_back(controls.State(box));

  TrayMenuTexts menu;
  // Each read gets the built-in text as its default, so a missing key yields that text.
  for (const auto& k : kTrayKeys) menu.*k.field = read(k.key, Cp1251FromUtf8(k.utf8));
  for (int i = 0; i < kUiTextCount; ++i) {
    const auto which = static_cast<UiText>(i);
    texts.Set(which, read(UiTexts::KeyOf(which), UiTexts::BuiltIn(which)));
  }
  // Runs after every UiText is set, since the report texts are built from them.
  SetSaveReportTexts(SaveReportTextsOf(texts));
  for (const auto& k : kControlKeys)
    ApplyControlKey(k, read(k.key, Cp1251FromUtf8(k.utf8)), controls);

  // Needs the new kAbsentMark, so it comes after the UiTexts.
  RelabelAbsentPorts(texts.Get(UiText::kAbsentMark), controls);

  const std::string unit = texts.Get(UiText::kFrequencyUnit);
  for (int c = 1; c <= ctl::kChannelCount; ++c)
    controls.SetTooltip(ctl::ThresholdBar(c), std::string(kBandLabels[c - 1]) + unit);

  for (std::size_t i = 0; i < boxes.size(); ++i) controls.SetState(boxes[i], selections[i]);
  return menu;
}

}  // namespace

void ApplyLanguage(const std::string& file_name, Controls& controls, UiTexts& texts,
                   TrayMenuTexts& tray_menu) {
  // A file that does not open is not special: every key then reads as built in.
  const bool opened = OpenPrefFile(FileSystemName(file_name));
  SelectPrefGroup(kGroup);
  // The diagnostics have Russian words besides the English ones; any other
  // language file has its keyed lines among English diagnostics.
  const bool russian = !opened || file_name == BuiltInLanguageEntry() + std::string(kExtension);
  tray_menu = ApplyTexts(
      [](const char* key, const std::string& built_in) { return ReadPrefText(key, built_in); },
      russian ? TerminalLanguage::kRussian : TerminalLanguage::kEnglish, controls, texts);
  ClosePrefFile();
}

TrayMenuTexts ApplyBuiltInTexts(Controls& controls, UiTexts& texts) {
  // Reads no file: the callback returns each default unchanged.
  return ApplyTexts([](const char*, const std::string& built_in) { return built_in; },
                    TerminalLanguage::kRussian, controls, texts);
}

std::string HelpFileName(std::string_view language_box_text, std::string_view suffix) {
  // Takes at most seven bytes, or the whole text when it is shorter: "Francais" with
  // "_spravka.rtf" gives "Francai_spravka.rtf", and "English" gives "English_spravka.rtf".
  return std::string(language_box_text.substr(0, 7)) + std::string(suffix);
}

}  // namespace lumiglow
