/*
 * Reads setting.dat and LedColor.dat at start-up and writes single groups of their keys through
 * the pref-file calls. Each step that opens a file ends with ClosePrefFile, also when the opening
 * failed. A missing key is told from an empty one by asking with a default that holds a line
 * break. ReadControlSettings returns what it read and also puts much of it straight into the
 * controls.
 */
#include "settings/settings_file.h"

#include <string>

#include "outputs/output_delay.h"
#include "outputs/relay_hold.h"
#include "settings/first_language.h"
#include "settings/output_boxes.h"
#include "settings/pref_file.h"
#include "settings/pref_number.h"

namespace lumiglow {
namespace {

// Numbered("fr", 3) gives "fr3".
std::string Numbered(const char* prefix, int n) {
  return prefix + std::to_string(n);
}

// A threshold the file does not hold (a first start writes none) is the bar's
// start value, not 0: 0 would light every lamp in the manual mode.
void ReadThresholdBars(Controls& controls) {
  constexpr const char* kAbsent = "\n";  // no value can hold a line break
  for (int c = 1; c <= ctl::kChannelCount; ++c) {
    const int bar = ctl::ThresholdBar(c);
    const std::string key = Numbered("fr", c);
    // A key that is present, even empty, counts as held and goes through ReadPrefNumber; only a
    // missing key falls back to the bar's start value.
    const bool held = ReadPrefText(key, kAbsent) != kAbsent;
    controls.SetState(bar, held ? Narrow32(ReadPrefNumber(key)) : controls.Spec(bar).start);
  }
}

// The strips whose address reads as one, in key order; a key left empty is no
// strip. The first one's texts stay for its boxes.
void ReadDdpTargets(const std::string& ddp_for_run, ControlSettings& read) {
  // The --ddp address replaces only strip 1's address; its pixel count is still read from the
  // file.
  read.DDP = ddp_for_run.empty() ? ReadPrefText(DdpKey(1), "") : ddp_for_run;
  read.DDP_PIXELS = ParseDdpPixels(ReadPrefText(DdpPixelsKey(1), ""));
  for (int strip = 2; strip <= kDdpMaxTargets; ++strip) {
    auto target = ParseDdpAddress(ReadPrefText(DdpKey(strip), ""));
    // A strip whose address does not parse is skipped without ending the loop: DDP2 empty and DDP3
    // set gives one strip in ddp_more.
    if (!target) continue;
    target->pixels = ParseDdpPixels(ReadPrefText(DdpPixelsKey(strip), ""));
    read.ddp_more.push_back(*target);
  }
  read.ddp = DdpStrips(read.DDP, read.DDP_PIXELS, read.ddp_more);
}

}  // namespace

std::string DdpKey(int strip) {
  // DdpKey(1) is "DDP" and DdpKey(3) is "DDP3", so DdpPixelsKey(3) is "DDP3_PIXELS".
  return strip == 1 ? std::string("DDP") : Numbered("DDP", strip);
}

std::string DdpPixelsKey(int strip) {
  return DdpKey(strip) + "_PIXELS";
}

EarlySettings ReadEarlySettings(CurrentFiles& files) {
  EarlySettings early;
  // No value can hold a line break, so this default tells a missing key from an empty one.
  constexpr const char* kAbsent = "\n";
  std::string language = kAbsent;
  if (OpenPrefFile(kSettingFile)) {
    early.X_form = Narrow32(ReadPrefNumber("X_form"));
    early.Y_form = Narrow32(ReadPrefNumber("Y_form"));
    early.PID = Narrow32(ReadPrefNumber("PID"));
    early.VID = Narrow32(ReadPrefNumber("VID"));
    // PresetName and the language are read only when the file opens; without the file, language
    // stays kAbsent and the first-start choice below applies.
    files.PresetName.Set(ReadPrefText("Preset", ""));
    language = ReadPrefText("Language", kAbsent);
  }
  ClosePrefFile();
  // A first start speaks the user's language; a key present, even empty, is the user's choice.
  files.LanguageName.Set(language == kAbsent ? FirstStartLanguage() : language);
  return early;
}

void ReadColours(DisplayColours& colours) {
  if (OpenPrefFile(kColourFile)) {
    // Keys "0".."18", each read as 255 when the file lacks it.
    for (int c = 0; c <= ctl::kChannelCount; ++c)
      colours.ChannelColours[c] = ReadPrefDecimal(std::to_string(c), 255);
    colours.SpectrColor = ReadPrefDecimal("SpectrColor", 65280);
    colours.BkSpectrColor = ReadPrefDecimal("BkSpectrColor", 7039851);
    colours.BrLedColor = ReadPrefDecimal("BrLedColor", 13619151);
    colours.GdSpectrColor = ReadPrefDecimal("GdSpectrColor", 13619151);
  } else {
    // Channel 0 alone gets a value of its own; channels 1..18 share 255.
    colours.ChannelColours[0] = 12303291;
    for (int c = 1; c <= ctl::kChannelCount; ++c) colours.ChannelColours[c] = 255;
    colours.SpectrColor = 65280;
    colours.BkSpectrColor = 7039851;
    colours.BrLedColor = 13619151;
    colours.GdSpectrColor = 13619151;
  }
  ClosePrefFile();
}

int ControlSettings::OutputDelayMs() const {
  return lumiglow::OutputDelayMs(OUT_DELAY_MS, OUT_DELAY);
}

void SaveOutputDelayMs(int ms) {
  OpenPrefFile(kSettingFile);
  WritePrefDecimal("OUT_DELAY_MS", ClampOutputDelayMs(ms));
  ClosePrefFile();
}

ControlSettings ReadControlSettings(Controls& controls, const SerialPortScan& scan,
                                    const std::string& ddp_for_run) {
  ControlSettings read;
  if (OpenPrefFile(kSettingFile)) {
    // Marks the file as read, so the DDP fallback below runs only when this branch did not.
    read.opened = true;
    ReadThresholdBars(controls);
    controls.SetState(ctl::kKeyboardButton, Narrow32(ReadPrefNumber("KEY_LED")));
    controls.SetState(ctl::kLptButton, Narrow32(ReadPrefNumber("LPT_LED")));
    for (int pin = 1; pin <= ctl::kChannelCount; ++pin)
      controls.SetState(ctl::PinBox(pin), Narrow32(ReadPrefNumber(Numbered("OUT", pin))));
    controls.SetState(ctl::kInvertButton, Narrow32(ReadPrefNumber("Invert")));
    read.OUT_DELAY = ClampOutputDelay(ReadPrefNumber("OUT_DELAY"));
    // A missing OUT_DELAY_MS leaves the optional empty, and OutputDelayMs then uses OUT_DELAY.
    if (ReadPrefText("OUT_DELAY_MS", "\n") != "\n")
      read.OUT_DELAY_MS = ClampOutputDelayMs(ReadPrefNumber("OUT_DELAY_MS"));
    read.dmx = ParseDmxSettings(ReadPrefText("DMX_UNIVERSE", ""), ReadPrefText("DMX_START", ""),
                                ReadPrefText("DMX_LEVEL", ""));
    ShowDmxSettings(controls, read.dmx);
    ReadDdpTargets(ddp_for_run, read);
    read.gpio = ParseGpioSettings(ReadPrefText("GPIO_CHIP", ""), ReadPrefText("GPIO_LINES", ""),
                                  ReadPrefText("GPIO_ACTIVE_LOW", ""));
    read.RELAY_MIN_MS = ClampRelayMinMs(ReadPrefNumber("RELAY_MIN_MS"));
    // NoText() stands for a missing RS232 key, and the scan gets that text too; an empty scan
    // function is not called.
    read.RS232 = ReadPrefText("RS232", NoText());
    if (scan) scan(read.RS232);
  }
  ClosePrefFile();
  // A first start has no file, but a strip asked for on the command line.
  if (!read.opened && !ddp_for_run.empty()) ReadDdpTargets(ddp_for_run, read);
  // Runs with or without the file, so the boxes show either the read values or the start values of
  // ControlSettings.
  ShowOutputBoxes(controls, read.DDP, read.DDP_PIXELS, read.gpio);
  return read;
}

void SettingsThresholdFile::LoadThresholds() {
  if (OpenPrefFile(kSettingFile)) {
    ReadThresholdBars(controls_);
    ClosePrefFile();
    // Set only after the bars were read and the file closed.
    state_.ThresholdsLoaded = 1;
  } else {
    ClosePrefFile();
  }
}

void SettingsThresholdFile::SaveThresholds() {
  // In any other mode nothing is opened or written, so the fr keys keep the last manual-mode
  // values.
  if (state_.LightMode != kModeManual) return;
  OpenPrefFile(kSettingFile);
  for (int c = 1; c <= ctl::kChannelCount; ++c)
    WritePrefDecimal(Numbered("fr", c), controls_.State(ctl::ThresholdBar(c)));
  ClosePrefFile();
}

void SavePinMap(const Controls& controls) {
  for (int pin = 1; pin <= ctl::kChannelCount; ++pin)
    WritePrefDecimal(Numbered("OUT", pin), controls.State(ctl::PinBox(pin)));
}

void SaveWindowPosition(WindowPosition position, bool minimised) {
  OpenPrefFile(kSettingFile);
  // A minimised window still opens and closes setting.dat but writes no position, so the last
  // stored place is kept.
  if (!minimised) {
    WritePrefDecimal("X_form", position.x);
    WritePrefDecimal("Y_form", position.y);
  }
  ClosePrefFile();
}

void ShowDmxSettings(Controls& controls, const DmxSettings& dmx) {
  // No universe shows as -1; ChosenDmxSettings reads any negative box state back as none, while
  // universe 0 comes back as 0.
  controls.SetState(ctl::kDmxUniverseBox, dmx.universe ? static_cast<int>(*dmx.universe) : -1);
  controls.SetState(ctl::kDmxStartBox, dmx.start);
}

DmxSettings ChosenDmxSettings(const Controls& controls, bool brightness_level) {
  DmxSettings dmx;
  const int universe = controls.State(ctl::kDmxUniverseBox);
  if (universe >= 0) dmx.universe = static_cast<uint32_t>(universe);
  dmx.start = controls.State(ctl::kDmxStartBox);
  dmx.brightness_level = brightness_level;
  return dmx;
}

void SaveDmxSettings(const DmxSettings& dmx) {
  OpenPrefFile(kSettingFile);
  WritePrefText("DMX_UNIVERSE", DmxUniverseText(dmx));
  WritePrefDecimal("DMX_START", dmx.start);
  ClosePrefFile();
}

bool SaveChannelColour(int channel, int32_t colour, DisplayColours& colours) {
  // Only channels 1..18 are taken here, and a cancelled chooser (-1) changes nothing.
  if (channel < 1 || channel > ctl::kChannelCount || colour == -1) return false;
  // When LedColor.dat does not open, nothing is written and the shown colour keeps its old value;
  // the close still runs.
  if (!OpenPrefFile(kColourFile)) {
    ClosePrefFile();
    return false;
  }
  WritePrefDecimal(std::to_string(channel), colour);
  ClosePrefFile();
  // The colour in memory changes only after the file opened and the key was written.
  colours.ChannelColours[channel] = colour;
  return true;
}

}  // namespace lumiglow
