/*
 * Judges, shows and saves the boxes of the first DDP strip and the GPIO relays. Each Fault
 * function returns a reason or nullopt. RefuseOutputBox restores the text in force and adds that
 * reason as a second tooltip line, which AcceptOutputBox removes. ShowOutputBoxes fills the boxes
 * from the settings, and SaveOutputBox writes the single key of one changed box.
 */
#include "settings/output_boxes.h"

#include <algorithm>
#include <charconv>

#include "settings/pref_file.h"
#include "settings/settings_file.h"

namespace lumiglow {
namespace {

constexpr int kGpioMaxOffset = 65535;

bool PrintableAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Splits on commas and spaces alike and drops empty pieces, so "3,,5 7 " gives 3, 5 and 7. The
// comma appended to the text flushes the last word.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text + ',') {
    if (c == ',' || c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// The tooltip up to its first newline, which is where RefuseOutputBox adds its reason; with no
// newline the whole tooltip is kept.
std::string OwnTooltip(const Controls& controls, int number) {
  const std::string tip = controls.Tooltip(number);
  return tip.substr(0, tip.find('\n'));
}

}  // namespace

std::optional<std::string> DdpAddressFault(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (!PrintableAscii(text) || text.find(' ') != std::string::npos)
    return "a DDP address is HOST[:PORT] in plain ASCII, without spaces";
  if (!ParseDdpAddress(text)) return "\"" + text + "\" is not HOST[:PORT] (a port is 1..65535)";
  return std::nullopt;
}

std::optional<std::string> GpioChipFault(const std::string& text) {
  if (!PrintableAscii(text))
    return "a GPIO chip is a name such as gpiochip0, a path or a label, in plain letters";
  return std::nullopt;
}

std::optional<std::string> GpioLinesFault(const std::string& text) {
  if (!PrintableAscii(text)) return "GPIO lines are numbers separated by commas";
  const auto words = Words(text);
  // Counted before any word is parsed, so an overlong list gets this reason rather than a reason
  // about a single word.
  if (words.size() > 18) return "at most 18 GPIO lines, one a channel";
  std::vector<int> taken;
  for (const std::string& word : words) {
    int offset = 0;
    // from_chars must use up the whole word: "12a" stops early, and from_chars does not accept a
    // leading '+' at all, so "+5" is refused too.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), offset);
    if (ec != std::errc() || end != word.data() + word.size() || offset < -1 ||
        offset > kGpioMaxOffset)
      return "\"" + word + "\" is not a GPIO line (0.." + std::to_string(kGpioMaxOffset) +
             ", -1 for none)";
    // The no-line value may appear many times; only real offsets must be distinct.
    if (offset == kGpioNoLine) continue;
    if (std::find(taken.begin(), taken.end(), offset) != taken.end())
      return "GPIO line " + word + " twice: one line has one state";
    taken.push_back(offset);
  }
  return std::nullopt;
}

// Trailing channels without a line are left out, but inner ones keep their place so that the Nth
// number stays channel N.
std::string GpioLinesBoxText(const GpioSettings& gpio) {
  int last = -1;
  for (int c = 0; c < 18; ++c)
    if (gpio.lines[c] != kGpioNoLine) last = c;
  std::string text;
  for (int c = 0; c <= last; ++c) text += (c ? "," : "") + std::to_string(gpio.lines[c]);
  return text;
}

std::vector<DdpTarget> DdpStrips(const std::string& first, int pixels,
                                 const std::vector<DdpTarget>& more) {
  std::vector<DdpTarget> strips;
  // A first address that does not parse adds no strip, and `more` follows unchanged.
  if (auto target = ParseDdpAddress(first)) {
    target->pixels = pixels;
    strips.push_back(*target);
  }
  strips.insert(strips.end(), more.begin(), more.end());
  return strips;
}

void ShowOutputBoxes(Controls& controls, const std::string& ddp, int ddp_pixels,
                     const GpioSettings& gpio) {
  controls.SetText(ctl::kDdpAddressBox, ddp);
  controls.SetState(ctl::kDdpPixelsBox, ddp_pixels);
  controls.SetText(ctl::kGpioChipBox, gpio.chip);
  controls.SetText(ctl::kGpioLinesBox, GpioLinesBoxText(gpio));
  controls.SetState(ctl::kGpioActiveLowButton, gpio.active_low ? 1 : 0);
}

// Only spaces are trimmed, not tabs, and an all-space text becomes empty. The box is rewritten
// only when trimming changed it, e.g. " a:1 " to "a:1".
std::string TrimmedBoxText(Controls& controls, int number) {
  const std::string text = controls.Text(number);
  const auto first = text.find_first_not_of(' ');
  const std::string trimmed = first == std::string::npos
                                  ? std::string()
                                  : text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (trimmed != text) controls.SetText(number, trimmed);
  return trimmed;
}

// Any other number writes nothing, so closing leaves the file untouched; a known box's key is
// written back on close.
void SaveOutputBox(const Controls& controls, int number) {
  OpenPrefFile(kSettingFile);
  switch (number) {
    case ctl::kDdpAddressBox:
      WritePrefText(DdpKey(1), controls.Text(number));
      break;
    case ctl::kDdpPixelsBox:
      WritePrefDecimal(DdpPixelsKey(1), controls.State(number));
      break;
    case ctl::kGpioChipBox:
      WritePrefText("GPIO_CHIP", controls.Text(number));
      break;
    case ctl::kGpioLinesBox:
      WritePrefText("GPIO_LINES", controls.Text(number));
      break;
    case ctl::kGpioActiveLowButton:
      WritePrefDecimal("GPIO_ACTIVE_LOW", controls.State(number));
      break;
    default:
      break;
  }
  ClosePrefFile();
}

// Built from OwnTooltip, so a second refusal replaces the earlier reason instead of stacking under
// it.
void RefuseOutputBox(Controls& controls, int number, const std::string& in_force,
                     const std::string& why) {
  controls.SetText(number, in_force);
  controls.SetTooltip(number, OwnTooltip(controls, number) + "\n" + why);
}

void AcceptOutputBox(Controls& controls, int number) {
  const std::string own = OwnTooltip(controls, number);
  if (own != controls.Tooltip(number)) controls.SetTooltip(number, own);
}

}  // namespace lumiglow
