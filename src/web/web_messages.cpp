/*
 * Turns the program's control state into the JSON the web remote's page reads, and turns the
 * page's text commands back into commands. GatherWebSetup copies box entries, tooltips, texts,
 * ranges and lamp colours out of the controls, converting CP1251 to UTF-8, and SetupJson writes
 * them out; FrameJson writes one frame. ParseWebCommand checks only a command's shape and control
 * number. WebCommandFits must then be asked against the live controls before the command is
 * carried out.
 */
#include "web/web_messages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/engine.h"
#include "texts/cp1251.h"

namespace lumiglow {
namespace {

void AppendString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

template <typename List, typename Each>
void AppendArray(std::string& out, const List& list, Each each) {
  out += '[';
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ',';
    first = false;
    each(item);
  }
  out += ']';
}

// Always writes a leading comma, so it can only follow a field already written.
void AppendStrings(std::string& out, const char* name, const auto& list) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendArray(out, list, [&out](const std::string& s) { AppendString(out, s); });
}

// Entries in box order, each converted from CP1251; an empty box gives an empty list.
std::vector<std::string> ItemsOf(const Controls& controls, int number) {
  std::vector<std::string> items;
  for (int i = 0; i < controls.ItemCount(number); ++i)
    items.push_back(Utf8FromCp1251(controls.ItemText(number, i)));
  return items;
}

// Exchanges the lowest and third bytes and drops the top one, so 0x00332211 becomes 0x112233, the
// 0xRRGGBB order the setup's colours use.
int Rgb(int32_t lamp) {
  const auto c = static_cast<uint32_t>(lamp);
  return static_cast<int>(((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff));
}

std::optional<int> Number(std::string_view text) {
  // At most seven characters keeps every value inside int (up to 9999999). from_chars takes a
  // leading '-' but no '+' or spaces, and any trailing character fails, so "12a" gives nothing.
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

WebSetup GatherWebSetup(Engine& engine, const WebTexts& texts, const std::string& source) {
  const Controls& controls = engine.Ui();
  WebSetup setup;
  setup.texts = texts;
  setup.modes = ItemsOf(controls, ctl::kModeBox);
  setup.effects = ItemsOf(controls, ctl::kEffectBox);
  setup.presets = ItemsOf(controls, ctl::kPresetBox);
  setup.languages = ItemsOf(controls, ctl::kLanguageBox);
  setup.language_tip = Utf8FromCp1251(controls.Tooltip(ctl::kLanguageBox));
  setup.ports = ItemsOf(controls, ctl::kComPortBox);
  setup.dmx_tips = {Utf8FromCp1251(controls.Tooltip(ctl::kDmxUniverseBox)),
                    Utf8FromCp1251(controls.Tooltip(ctl::kDmxStartBox))};
  setup.delay_tip = Utf8FromCp1251(controls.Tooltip(ctl::kOutDelayBox));
  for (std::size_t i = 0; i < kWebTextControls.size(); ++i)
    setup.line_texts[i] = Utf8FromCp1251(controls.Text(kWebTextControls[i]));
  constexpr std::array<int, 5> kOutputBoxes{ctl::kDdpAddressBox, ctl::kDdpPixelsBox,
                                            ctl::kGpioChipBox, ctl::kGpioLinesBox,
                                            ctl::kGpioActiveLowButton};
  for (std::size_t i = 0; i < kOutputBoxes.size(); ++i)
    setup.output_tips[i] = Utf8FromCp1251(controls.Tooltip(kOutputBoxes[i]));
  for (std::size_t i = 0; i < kWebControls.size(); ++i) {
    const int n = kWebControls[i];
    setup.ranges[i] = {controls.LowestPosition(n), controls.HighestPosition(n)};
  }
  // Threshold bars are numbered from 1, so bar c lands at index c - 1; colours take channels 0
  // through 18, filling all 19 slots.
  for (int c = 1; c <= 18; ++c)
    setup.bands[c - 1] = Utf8FromCp1251(controls.Tooltip(ctl::ThresholdBar(c)));
  for (int c = 0; c <= 18; ++c) setup.colours[c] = Rgb(engine.Colours().ChannelColours[c]);
  setup.source = source;
  if (source.empty()) {
    // The window's source box: its entries, and its tooltip, which says what
    // is heard and how the capture goes.
    setup.sources = ItemsOf(controls, ctl::kSourceBox);
    setup.source = Utf8FromCp1251(controls.Tooltip(ctl::kSourceBox));
    // Newlines become spaces so the tooltip travels as one line.
    std::replace(setup.source.begin(), setup.source.end(), '\n', ' ');
  }
  setup.usb = Utf8FromCp1251(controls.Text(ctl::kUsbStatusLabel));
  setup.usb_on = setup.usb == "USBON";
  return setup;
}

std::string FrameJson(const WebFrame& frame) {
  std::string out = "{\"t\":\"f\",\"l\":\"";
  for (const uint8_t lit : frame.lit) out += lit ? '1' : '0';
  out += "\",\"b\":";
  AppendArray(out, frame.bands, [&out](float v) {
    char text[24];
    // Clamping to 0 .. 1e6 keeps "%.1f" at most "1000000.0", well inside the buffer.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(std::clamp(v, 0.0f, 1e6f)));
    out += text;
  });
  out += ",\"in\":" + std::to_string(frame.input_level);
  out += ",\"si\":" + std::string(frame.silent ? "1" : "0");
  out += ",\"s\":";
  AppendArray(out, frame.states, [&out](int v) { out += std::to_string(v); });
  out += '}';
  return out;
}

std::string SetupJson(const WebSetup& setup) {
  std::string out = "{\"t\":\"s\",\"n\":";
  // The ranges written under "r" follow the same order as these numbers, since both are indexed by
  // kWebControls.
  AppendArray(out, kWebControls, [&out](int n) { out += std::to_string(n); });
  AppendStrings(out, "tx", setup.texts);
  AppendStrings(out, "modes", setup.modes);
  AppendStrings(out, "effects", setup.effects);
  AppendStrings(out, "presets", setup.presets);
  AppendStrings(out, "languages", setup.languages);
  out += ",\"langTip\":";
  AppendString(out, setup.language_tip);
  AppendStrings(out, "ports", setup.ports);
  AppendStrings(out, "dmxTips", setup.dmx_tips);
  // The single tip is wrapped in a one-element array so it goes through the same writer as the
  // lists.
  AppendStrings(out, "delayTip", std::array<std::string, 1>{setup.delay_tip});
  AppendStrings(out, "lineTexts", setup.line_texts);
  AppendStrings(out, "outTips", setup.output_tips);
  AppendStrings(out, "sources", setup.sources);
  AppendStrings(out, "bands", setup.bands);
  out += ",\"r\":";
  AppendArray(out, setup.ranges, [&out](const std::array<int, 2>& r) {
    out += '[' + std::to_string(r[0]) + ',' + std::to_string(r[1]) + ']';
  });
  out += ",\"c\":";
  AppendArray(out, setup.colours, [&out](int c) { out += std::to_string(c); });
  out += ",\"src\":";
  AppendString(out, setup.source);
  out += ",\"usb\":";
  AppendString(out, setup.usb);
  out += ",\"usbOn\":";
  out += setup.usb_on ? "true" : "false";
  out += '}';
  return out;
}

namespace {

std::optional<WebCommand> ParseTextCommand(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto number = Number(text.substr(0, space));
  const std::string_view value = text.substr(space + 1);
  // Only the first space splits, so TEXT may hold spaces; an empty TEXT passes these checks.
  if (!number || value.size() > static_cast<std::size_t>(kOutputTextLongest)) return std::nullopt;
  if (std::find(kWebTextControls.begin(), kWebTextControls.end(), *number) ==
      kWebTextControls.end())
    return std::nullopt;
  // An address, a chip or lines: nothing beyond printable ASCII is ever one.
  if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
    return std::nullopt;
  // Value 0: a text command carries its data only in text.
  return WebCommand{*number, 0, std::string(value)};
}

}  // namespace

std::optional<WebCommand> ParseWebCommand(std::string_view text) {
  if (text.size() > kMaxWebCommandLength) return std::nullopt;
  // Text commands are dispatched before the 32-character limit, which holds only for "set". "set
  // 12 3" gives number 12 and value 3, while "set 12  3" fails because " 3" is no Number.
  if (text.substr(0, 5) == "text ") return ParseTextCommand(text.substr(5));
  if (text.size() > 32 || text.substr(0, 4) != "set ") return std::nullopt;
  text.remove_prefix(4);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto number = Number(text.substr(0, space));
  const auto value = Number(text.substr(space + 1));
  if (!number || !value) return std::nullopt;
  if (std::find(kWebControls.begin(), kWebControls.end(), *number) == kWebControls.end())
    return std::nullopt;
  return WebCommand{*number, *value, std::nullopt};
}

bool WebCommandFits(const Controls& controls, const WebCommand& command) {
  const int n = command.number;
  const int v = command.value;
  // A text fits only a line edit, and only when it is no longer than that box's own maximum
  // length.
  if (command.text)
    return controls.Kind(n) == ControlKind::kLineEdit &&
           command.text->size() <= static_cast<std::size_t>(controls.Spec(n).max_length);
  switch (controls.Kind(n)) {
    case ControlKind::kScrollBar:
    case ControlKind::kTrackBar:
    case ControlKind::kSpinBox:
      return v >= controls.LowestPosition(n) && v <= controls.HighestPosition(n);
    case ControlKind::kToggleButton:
      return v == 0 || v == 1;
    case ControlKind::kPushButton:
      return v == 1;
    case ControlKind::kComboBox:
      // Only a present entry fits; -1, meaning no selection, is refused.
      return v >= 0 && v < controls.ItemCount(n);
    case ControlKind::kLineEdit:
      return false;  // only a text
    default:
      return false;
  }
}

}  // namespace lumiglow
