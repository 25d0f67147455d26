// The main window's controls in the order they are created, with their place,
// range, start state and the texts they carry when created (before any
// language file is applied).
#include <string>
#include <vector>

#include "controls/band_labels.h"
#include "controls/controls.h"
#include "controls/ddp_limits.h"
#include "controls/dmx_limits.h"
#include "texts/cp1251.h"

namespace lumiglow {
namespace {

// Spec texts are Windows-1251 bytes, so each Russian literal, written in UTF-8 in this source, is
// converted before it is stored.
std::string Ru(const char* utf8) {
  return Cp1251FromUtf8(utf8);
}

// Builds a scroll-bar spec. Its reachable top is maximum minus page, so (0, 40, page 1) reaches
// 0..39 and the brightness bar (0, 18, page 3) reaches 0..15.
ControlSpec Bar(int number, const char* name, ControlGeometry g, bool vertical, int min, int max,
                int page, int start, std::string tooltip = {}) {
  ControlSpec s;
  s.number = number;
  s.name = name;
  s.kind = ControlKind::kScrollBar;
  s.geometry = g;
  s.vertical = vertical;
  s.minimum = min;
  s.maximum = max;
  s.page = page;
  s.start = start;
  s.tooltip = std::move(tooltip);
  return s;
}

ControlSpec Plain(int number, const char* name, ControlKind kind, ControlGeometry g,
                  std::string text = {}, std::string tooltip = {}) {
  ControlSpec s;
  s.number = number;
  s.name = name;
  s.kind = kind;
  s.geometry = g;
  s.text = std::move(text);
  s.tooltip = std::move(tooltip);
  // A combo box's start state is its selected index, and -1 means none. The mode and pin boxes
  // keep -1 even though they are given items afterwards.
  if (kind == ControlKind::kComboBox) s.start = -1;
  return s;
}

// A line edit gets no caption. SetTextFromWidget cuts any longer text down to max_length bytes.
ControlSpec Edit(int number, const char* name, ControlGeometry g, int max_length,
                 std::string tooltip) {
  ControlSpec s = Plain(number, name, ControlKind::kLineEdit, g, {}, std::move(tooltip));
  s.max_length = max_length;
  return s;
}

ControlSpec Spin(int number, const char* name, ControlGeometry g, int min, int max, int start,
                 std::string tooltip) {
  ControlSpec s = Plain(number, name, ControlKind::kSpinBox, g, {}, std::move(tooltip));
  s.minimum = min;
  s.maximum = max;
  s.start = start;
  return s;
}

// The push_back order is the creation order. The numbers are not ascending, which is why lookups
// go through SpecIndex by number and not by position.
std::vector<ControlSpec> BuildTable() {
  std::vector<ControlSpec> t;
  const std::string hz = Ru("Гц");
  // There are eighteen vertical bars, 9 pixels apart: channel 1 is number 1 at x 10 and channel 18
  // is number 18 at x 163. Each starts at 15 of 0..39, and its tooltip is its band label followed
  // by the converted unit.
  for (int i = 1; i <= ctl::kChannelCount; ++i) {
    t.push_back(Bar(ctl::ThresholdBar(i), "ThresholdBar", {10 + 9 * (i - 1), 117, 8, 80}, true, 0,
                    40, 1, 15, std::string(kBandLabels[i - 1]) + hz));
  }
  auto mode = Plain(ctl::kModeBox, "ModeBox", ControlKind::kComboBox, {3, 238, 80, 20});
  // Six empty items reserve indices 0..5, because SetItemText only replaces existing items and
  // ignores an index past the end.
  mode.items.assign(6, std::string());
  t.push_back(mode);
  // The four bars side by side carry their names along their grooves.
  auto captioned = [](ControlSpec bar, const char* caption) {
    bar.text = Ru(caption);
    return bar;
  };
  t.push_back(captioned(Bar(ctl::kBrightBar, "BrightBar", {10, 218, 80, 16}, false, 0, 18, 3, 11),
                        "Яркость"));
  t.push_back(
      captioned(Bar(ctl::kStepBar, "StepBar", {90, 218, 80, 16}, false, 0, 265, 10, 40), "Шаг"));
  t.push_back(captioned(Bar(ctl::kLevelBar, "LevelBar", {10, 200, 80, 16}, false, 0, 70, 10, 35),
                        "Уровень"));
  // The AGC bar's range starts at 1, so with page 10 it reaches 1..60, while the level bar above
  // it reaches 0..60.
  t.push_back(
      captioned(Bar(ctl::kAgcBar, "AgcBar", {90, 200, 80, 16}, false, 1, 70, 10, 35), "АРУ"));
  // "Клава" and "Инверсия" are emptied as soon as the buttons exist.
  t.push_back(Plain(ctl::kKeyboardButton, "KeyboardButton", ControlKind::kToggleButton,
                    {298, 260, 37, 20}));
  t.push_back(
      Plain(ctl::kLptButton, "LptButton", ControlKind::kToggleButton, {181, 260, 37, 20}, "LPT"));
  t.push_back(
      Plain(ctl::kInvertButton, "InvertButton", ControlKind::kToggleButton, {3, 260, 57, 20}));
  t.push_back(Plain(ctl::kExpandButton, "ExpandButton", ControlKind::kPushButton,
                    {119, 260, 57, 20}, "<     >"));
  t.push_back(
      Plain(ctl::kCentreButton, "CentreButton", ControlKind::kPushButton, {61, 260, 57, 20}, "0"));
  t.push_back(Plain(ctl::kAutostartAddButton, "AutostartAddButton", ControlKind::kImageButton,
                    {181, 5, 25, 25}, {}, Ru("Добавить в автозагрузку")));
  t.push_back(Plain(ctl::kAutostartRemoveButton, "AutostartRemoveButton", ControlKind::kImageButton,
                    {211, 5, 25, 25}, {}, Ru("Удалить из автозагрузки")));
  t.push_back(Plain(ctl::kLoadEffectButton, "LoadEffectButton", ControlKind::kImageButton,
                    {87, 5, 25, 25}, {}, Ru("Загрузить файл")));
  auto speed = Plain(ctl::kSpeedBar, "SpeedBar", ControlKind::kTrackBar, {5, 5, 80, 20}, {},
                     Ru("Скорость эффектов"));
  speed.minimum = 0;
  speed.maximum = 5;
  t.push_back(speed);
  auto usb = Plain(ctl::kUsbStatusLabel, "UsbStatusLabel", ControlKind::kTextLabel,
                   {119, 8, 57, 18}, "USBOFF");
  // By the text_colour rule red + 256*green + 65536*blue, 255 is pure red; the version label's
  // 16711680 is 255*65536, pure blue.
  usb.text_colour = 255;
  t.push_back(usb);
  auto version = Plain(ctl::kVersionLabel, "VersionLabel", ControlKind::kTextLabel,
                       {265, 264, 35, 18}, "v." LUMIGLOW_VERSION);
  version.text_colour = 16711680;
  t.push_back(version);
  t.push_back(Plain(ctl::kPresetBox, "PresetBox", ControlKind::kComboBox, {181, 238, 75, 20}));
  t.push_back(Plain(ctl::kLanguageBox, "LanguageBox", ControlKind::kComboBox, {260, 238, 75, 20}));
  t.push_back(Plain(ctl::kComPortBox, "ComPortBox", ControlKind::kComboBox, {220, 260, 75, 20}, {},
                    "RS232"));
  t.push_back(Plain(ctl::kEffectBox, "EffectBox", ControlKind::kComboBox, {83, 238, 93, 20}));
  // The DMX output, beside the autostart buttons on the wide panel.
  t.push_back(Spin(ctl::kDmxUniverseBox, "DmxUniverseBox", {240, 8, 46, 20}, -1,
                   static_cast<int>(kDmxMaxUniverse), -1, Ru("DMX-вселенная (пусто: без DMX)")));
  t.push_back(Spin(ctl::kDmxStartBox, "DmxStartBox", {289, 8, 46, 20}, 1, kDmxMaxStart, 1,
                   Ru("Первый DMX-канал")));
  // The sound source, across the bottom row that the widened window adds.
  t.push_back(Plain(ctl::kSourceBox, "SourceBox", ControlKind::kComboBox, {3, 287, 210, 20}, {},
                    Ru("Источник звука")));
  // The output delay in ms beside it, and its measurement: the lamps wait for a late speaker.
  t.push_back(Plain(ctl::kMeasureButton, "MeasureButton", ControlKind::kPushButton,
                    {216, 287, 57, 20}, Ru("Измерить")));
  t.push_back(Spin(ctl::kOutDelayBox, "OutDelayBox", {276, 287, 59, 20}, 0, 5000, 0,
                   Ru("Задержка выхода, мс (колонка играет позже)")));
  // The first DDP strip and the GPIO relays on a row of their own below: the
  // address is a host name or address with its port, the lines 18 offsets.
  t.push_back(Edit(ctl::kDdpAddressBox, "DdpAddressBox", {3, 309, 104, 20}, kOutputTextLongest,
                   Ru("DDP-лента: адрес[:порт] (пусто: без DDP)")));
  t.push_back(Spin(ctl::kDdpPixelsBox, "DdpPixelsBox", {110, 309, 54, 20}, 1, kDdpMaxPixels,
                   kDdpDefaultPixels, Ru("Пикселей в DDP-ленте")));
  t.push_back(Edit(ctl::kGpioChipBox, "GpioChipBox", {168, 309, 58, 20}, kOutputTextLongest,
                   Ru("GPIO-чип: gpiochip0, путь или метка (пусто: без GPIO)")));
  t.push_back(Edit(ctl::kGpioLinesBox, "GpioLinesBox", {229, 309, 66, 20}, kOutputTextLongest,
                   Ru("Линии GPIO каналов 1..18 через запятую, -1: нет")));
  t.push_back(Plain(ctl::kGpioActiveLowButton, "GpioActiveLowButton", ControlKind::kToggleButton,
                    {298, 309, 37, 20}, "LOW", Ru("Реле GPIO включаются низким уровнем")));

  // Pin panel: labels row by row (left, right), boxes column by column.
  static const char* const kPinNames[18] = {"PD0", "PD1", "PD3", "PD5", "PD6", "PD7",
                                            "PB0", "PB1", "PB2", "PB3", "PB4", "PB5",
                                            "PC0", "PC1", "PC2", "PC3", "PC4", "PC5"};
  // Row k gets number 46+2k on the left with kPinNames[k] and 47+2k on the right with
  // kPinNames[9+k], so row 0 pairs PD0 (46) with PB3 (47) at y 39.
  for (int k = 0; k < 9; ++k) {
    t.push_back(Plain(ctl::kPinLabel1 + 2 * k, "PinLabel", ControlKind::kTextLabel,
                      {181, 39 + 22 * k, 22, 16}, kPinNames[k]));
    t.push_back(Plain(ctl::kPinLabel1 + 2 * k + 1, "PinLabel", ControlKind::kTextLabel,
                      {261, 39 + 22 * k, 22, 16}, kPinNames[9 + k]));
  }
  for (int pin = 1; pin <= ctl::kChannelCount; ++pin) {
    // Boxes fill the first column top to bottom, then the second: pin 10 gives column 1, row 0, so
    // number 36 sits at x 285, y 35.
    const int column = (pin - 1) / 9, row = (pin - 1) % 9;
    auto box = Plain(ctl::PinBox(pin), "PinBox", ControlKind::kComboBox,
                     {205 + 80 * column, 35 + 22 * row, 50, 20});
    // Item 0 is empty and item c holds the text of channel c, so a box's selected index equals its
    // channel number and 0 is the blank choice.
    box.items.push_back(std::string());
    for (int c = 1; c <= ctl::kChannelCount; ++c) box.items.push_back(std::to_string(c));
    t.push_back(box);
  }
  for (int i = 1; i <= ctl::kChannelCount; ++i) {
    // Each indicator shares its threshold bar's x and width. It spans y 35 to 115, just above the
    // bar, which starts at y 117.
    t.push_back(Plain(ctl::BandIndicator(i), "BandIndicator", ControlKind::kImage,
                      {10 + 9 * (i - 1), 35, 8, 80}));
  }
  return t;
}

}  // namespace

const std::vector<ControlSpec>& Controls::Table() {
  // Built on the first call only; C++ initialises a static local exactly once, even when two
  // threads call at the same time, so the pointers SpecIndex keeps into the table stay valid.
  static const std::vector<ControlSpec> table = BuildTable();
  return table;
}

}  // namespace lumiglow
